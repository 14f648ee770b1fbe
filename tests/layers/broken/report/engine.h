// A header of the engine that reaches into the tool: the layer check must refuse it.
#include "model_access/model_access.h"
#include "model_tool/opened_model.h"
