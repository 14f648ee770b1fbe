// The generic XMI layer.
#include "model_tool/xmi/xmi_document.h"

#include <gtest/gtest.h>

namespace {

TEST(XmiDocumentTest, Placeholder) {}

}  // namespace
