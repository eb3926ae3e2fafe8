#include "model_fixture.h"

#include "../../tests/test_kernels.h"

namespace mrs::modelling::ui::test {

const KernelMatrix& exampleKernel() { return mrs::testing::exampleKernel(); }

bool writeExampleKernel(const std::string& path) {
    std::string message;
    return WriteKernelMatrix(path, exampleKernel(), &message);
}

std::string fixture(const std::string& name) { return std::string(MRS_MODEL_UI_FIXTURES) + "/" + name; }

}  // namespace mrs::modelling::ui::test
