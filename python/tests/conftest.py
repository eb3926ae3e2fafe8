"""Fixtures of the module's tests: a survey made with the mrs command, to compare with."""
import os
import pathlib
import shutil
import subprocess

import pytest

SOURCE = pathlib.Path(os.environ.get("MRS_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
TOOL = os.environ.get("MRS_TOOL", "mrs")


def run_tool(*args, cwd, check=True):
    """Runs the mrs command in cwd; returns the completed process."""
    done = subprocess.run([TOOL, *map(str, args)], cwd=cwd, capture_output=True, text=True)
    if check and done.returncode != 0:
        raise AssertionError(f"mrs {' '.join(map(str, args))} failed ({done.returncode}):\n"
                             f"{done.stdout}\n{done.stderr}")
    return done


@pytest.fixture(scope="session")
def survey(tmp_path_factory):
    """The steps of the demonstration one by one, with the command: the example job and its
    kernel, the example model and its synthetic sounding (20 nV, seed 1), processed and
    inverted. Every file stays as the command wrote it."""
    d = tmp_path_factory.mktemp("cli")
    run_tool("kernel", "--example", "job.qmc", cwd=d)
    run_tool("kernel", "job.qmc", "site.mrm", "--threads", "2", cwd=d)
    run_tool("model", "--example", "model.mod", cwd=d)
    run_tool("model", "model.mod", "site.mrm", "syn.mod", "--noise", "20", "--seed", "1", cwd=d)
    (d / "data").mkdir()
    for f in d.glob("syn.*"):
        shutil.copy(f, d / "data" / f.name)
    run_tool("invert", "syn.inp", "site.mrm", cwd=d)
    return d


@pytest.fixture
def data_copy(survey, tmp_path):
    """A fresh copy of the synthetic data set as the model command wrote it (before any
    processing), and the matrix beside it."""
    for f in (survey / "data").iterdir():
        shutil.copy(f, tmp_path / f.name)
    shutil.copy(survey / "site.mrm", tmp_path / "site.mrm")
    return tmp_path
