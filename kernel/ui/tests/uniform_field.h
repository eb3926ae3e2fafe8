// A fast stand-in for the field library in the GUI tests of mrskernel.
#pragma once

#include <functional>
#include <memory>

#include "mrs/ui/testing/modal_script.h"

namespace mrs::kernel::ui::test {

using namespace mrs::ui::testing;

// The field library's stand-in: a uniform field at every receiver (cheap, never zero, its
// imaginary part not parallel to its real part). onCall runs before each call, on the
// computing thread; failFrom makes that call and later ones report a negative status.
struct UniformField {
    struct State {
        long calls = 0;
        long failFrom = -1;
        std::function<void(long)> onCall;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    void operator()(float* block, char*, int) const {
        const long n = state->calls++;
        if (state->onCall) state->onCall(n);
        if (state->failFrom >= 0 && n >= state->failFrom) {
            block[0] = -1.0f;
            return;
        }
        const int receivers = static_cast<int>(block[2]);
        block[0] = 0.0f;
        for (int k = 0; k < receivers; ++k) {
            float* h = block + 1 + 6 * k;
            h[0] = 2.0e-3f;
            h[1] = 0.5e-3f;
            h[2] = 4.0e-3f;
            h[3] = 1.0e-4f;
            h[4] = -0.5e-4f;
            h[5] = 0.2e-4f;
        }
    }
};

}  // namespace mrs::kernel::ui::test
