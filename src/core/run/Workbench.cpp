#include "run/Workbench.h"
