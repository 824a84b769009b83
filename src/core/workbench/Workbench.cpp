#include "workbench/Workbench.h"
