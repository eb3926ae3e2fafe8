"""Bad input raises a Python exception with the programs' message, never a crash."""
import numpy as np
import pytest

import mrs
from conftest import run_tool


def nan_job(survey):
    job = mrs.read_job(survey / "job.qmc")
    job.computing[0] = float("nan")
    return job


def binary_file(folder):
    (folder / "b.01").write_bytes(bytes(range(256)) * 4)
    return folder / "b.01"


def short_parameters(folder):
    (folder / "short.qin").write_text("c:\nc:\n  200   1\n")
    return folder / "short.qin"


def wrong_shape(obj, attr, value):
    setattr(obj, attr, value)


CASES = [
    # (what, call, exception, message part)
    ("missing matrix", lambda s, t: mrs.read_matrix(t / "none.mrm"), FileNotFoundError, "none.mrm"),
    ("missing job", lambda s, t: mrs.read_job(t / "none.qmc"), FileNotFoundError, "none.qmc"),
    ("missing model", lambda s, t: mrs.read_model(t / "none.mod"), FileNotFoundError, "none.mod"),
    ("matrix that is a job", lambda s, t: mrs.read_matrix(s / "job.qmc"), mrs.Error, "job.qmc"),
    ("NaN in a job", lambda s, t: mrs.kernel(nan_job(s)), mrs.Error, "Frequency is wrong (500Hz < frequency < 3000Hz)"),
    ("q of 99 values", lambda s, t: wrong_shape(mrs.KernelMatrix(), "q", np.zeros(99)), ValueError,
     "expected an array of shape (100,), got (99,)"),
    ("kernel of wrong shape", lambda s, t: wrong_shape(mrs.KernelMatrix(), "kernel", np.zeros((100, 99))),
     ValueError, "shape (100, 100)"),
    ("NaN kernel value", lambda s, t: wrong_shape(mrs.KernelMatrix(), "kernel", np.full((100, 100), np.nan)),
     ValueError, "not finite"),
    ("model layers of five columns", lambda s, t: wrong_shape(mrs.ModelFile(), "layers", np.zeros((3, 5))),
     ValueError, "shape (n, 6)"),
    ("NaN water content", lambda s, t: wrong_shape(mrs.ModelFile(), "layers", [[0, 5, np.nan, 0.1, 0, 0.2]]),
     ValueError, "not a finite number"),
    ("41 model layers", lambda s, t: wrong_shape(mrs.ModelFile(), "layers", np.ones((41, 6))), ValueError,
     "more than the 40"),
    ("fractional header value", lambda s, t: wrong_shape(mrs.ModelFile(), "timing", [240.5] * 8), ValueError,
     "whole numbers"),
    ("text for numbers", lambda s, t: wrong_shape(mrs.KernelJob(), "computing", ["a"] * 7), ValueError,
     "expected numbers"),
    ("NaN receiver", lambda s, t: mrs.emfield([[0, 0, 0], [1, 0, 0], [0, 0, 0]], [[0, np.nan, 1]], [[0, 100]], 2000),
     ValueError, "receivers: value 1 is nan"),
    ("receiver on the surface",
     lambda s, t: mrs.emfield([[0, 0, 0], [9, 0, 0], [9, 9, 0], [0, 0, 0]], [[3, 3, 0]], [[0, 100]], 2000),
     mrs.Error, "below the surface"),
    ("open wire path",
     lambda s, t: mrs.emfield([[0, 0, 0], [9, 0, 0], [9, 9, 0]], [[3, 3, 1]], [[0, 100]], 2000),
     mrs.Error, "differs from the first"),
    ("eight earth layers", lambda s, t: mrs.emfield([[0, 0, 0], [9, 0, 0], [0, 0, 0]], [[3, 3, 1]],
                                                    np.ones((8, 2)), 2000), ValueError, "1 to 7"),
    ("negative resistivity", lambda s, t: mrs.emfield([[0, 0, 0], [9, 0, 0], [0, 0, 0]], [[3, 3, 1]],
                                                      [[0, -100]], 2000), ValueError, "not above 0 ohm-m"),
    ("frequency beyond single precision",
     lambda s, t: mrs.emfield([[0, 0, 0], [9, 0, 0], [0, 0, 0]], [[3, 3, 1]], [[0, 100]], 1e300),
     ValueError, "beyond the single precision"),
    ("binary record file", lambda s, t: mrs.read_synthetic_record(binary_file(t)), mrs.Error, "the file is not text"),
    ("invert without matrix", lambda s, t: mrs.invert(s / "syn.inp", t / "none.mrm"), FileNotFoundError,
     "Could not open file"),
    ("process a results file", lambda s, t: mrs.process(s / "syn.qov"), mrs.Error, "names no sounding file"),
    ("incomplete parameter file", lambda s, t: mrs.invert(s / "syn.inp", s / "site.mrm", short_parameters(t)),
     mrs.Error, "short.qin"),
]


@pytest.mark.filterwarnings("ignore::UserWarning")  # the window's notices of a bad job
@pytest.mark.parametrize("what,call,exception,message", CASES, ids=[c[0] for c in CASES])
def test_bad_input_raises_with_the_message(survey, tmp_path, what, call, exception, message):
    with pytest.raises(exception) as raised:
        call(survey, tmp_path)
    assert message in str(raised.value)


def test_validation_message_is_the_commands(survey, tmp_path):
    job = mrs.read_job(survey / "job.qmc")
    job.transmitter[1] = 0.0  # a loop of size 0
    job.write(tmp_path / "bad.qmc")
    said = run_tool("validate", "bad.qmc", cwd=tmp_path, check=False)
    assert said.returncode == 2
    with pytest.raises(mrs.Error) as raised:
        mrs.kernel(job)
    assert str(raised.value) == said.stdout.strip()
    with pytest.raises(mrs.Error):
        job.validate()


def test_a_run_error_carries_its_code_and_message(data_copy):
    # Three records are too few to invert: the command's message and code.
    for f in data_copy.glob("syn.0*"):
        if int(f.suffix[2:]) > 3:  # B.0N holds record N
            f.unlink()
    said = run_tool("invert", "syn.inp", "site.mrm", cwd=data_copy, check=False)
    with pytest.raises(mrs.Error) as raised:
        mrs.invert(data_copy / "syn.inp", data_copy / "site.mrm")
    assert raised.value.code == said.returncode == 2
    assert str(raised.value).splitlines()[0] in said.stderr
