// The module mrs: every file format of the suite as small typed objects with numpy arrays,
// and the computations of the core libraries, for scripts.
#include "bindings.h"

namespace py = pybind11;
using namespace mrs::python;

PYBIND11_MODULE(mrs, m) {
    m.doc() = "Magnetic resonance sounding: kernel, field, forward modelling, synthetic "
              "soundings, processing and inversion, and the suite's file formats.";
    m.attr("__version__") = MRS_VERSION;

    static py::exception<Error> error(m, "Error");
    error.doc() = "A refusal of the suite, with the message its programs show; .code is the "
                  "error code of a run (0 when there is none).";
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const MissingFile& e) {
            PyErr_SetString(PyExc_FileNotFoundError, e.what());
        } catch (const Error& e) {
            py::object instance = py::reinterpret_borrow<py::object>(error.ptr())(e.what());
            instance.attr("code") = e.code();
            PyErr_SetObject(error.ptr(), instance.ptr());
        }
    });
    error.attr("code") = 0;

    bindJobAndMatrix(m);
    bindSoundings(m);
    bindModelsAndResults(m);
    bindHydrus(m);
    bindComputations(m);
}
