// An analysis that includes the engine and its own headers only: allowed.
#include "analysis/callers.h"
#include "report/use_case_walk.h"
