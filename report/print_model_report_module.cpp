#include "report/print_model_report_module.h"
