/* A library that loads but exports no func. */
double not_the_entry_point(double* x) { return x[0]; }
