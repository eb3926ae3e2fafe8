"""Every file format read into numpy and written again: byte for byte the file it was."""
import shutil

import numpy as np
import pytest

import mrs
from conftest import SOURCE


def same_bytes(a, b):
    return pathlib_bytes(a) == pathlib_bytes(b)


def pathlib_bytes(p):
    with open(p, "rb") as f:
        return f.read()


# (reader, file of the survey, attributes carried through numpy into a fresh object)
ROUND_TRIPS = [
    (mrs.read_job, "job.qmc", mrs.KernelJob,
     ["transmitter", "receiver", "computing", "section", "reserved_a", "reserved_b", "frequency_shift"]),
    (mrs.read_matrix, "site.mrm", mrs.KernelMatrix,
     ["inclination", "loop_type", "loop_size", "larmor_frequency", "section", "q", "z", "re", "im"]),
    (mrs.read_model, "model.mod", mrs.ModelFile,
     ["layout", "timing", "header", "noise_options", "pulse_count", "qmin", "qmax", "random_noise",
      "random_amplitude", "file_noise", "attenuation", "noise_path", "comment", "layers"]),
    (mrs.read_model, "syn.mod", mrs.ModelFile,
     ["layout", "timing", "noise_options", "pulse_count", "qmax", "random_noise", "random_amplitude",
      "file_noise", "attenuation", "noise_path", "comment", "layers"]),
    (mrs.read_synthetic_record, "syn.01", mrs.SyntheticRecord,
     ["frequency", "loop_type", "dt", "header", "columns", "style"]),
    (mrs.read_synthetic_record, "syn.024", mrs.SyntheticRecord,
     ["frequency", "loop_type", "dt", "header", "columns", "style"]),
    (mrs.read_sounding_file, "syn.inp", mrs.SoundingFile, ["line1", "line2", "loop_type", "table"]),
    (mrs.read_results, "syn.qov", mrs.ResultsFile,
     ["header", "inclination", "f0", "loop_type", "loop_size", "layers", "records"]),
    (mrs.read_trade_off, "syn_TF.txt", mrs.TradeOffTable, ["optimal", "t1", "rows"]),
]


def model_comment_as_written(path):
    """A model file as the programs write it again: their reader keeps the blank after
    "Model:" in the comment and their writer puts one there, so the comment line gains a
    blank on every pass (mrsmodel does the same when it loads and saves a model)."""
    lines = path.read_text().splitlines(keepends=True)
    word, rest = lines[-1].split(":", 1)
    return "".join(lines[:-1]) + word + ": " + rest


def expected_text(path):
    return model_comment_as_written(path) if path.suffix == ".mod" else path.read_text()


@pytest.mark.parametrize("reader,name,cls,attrs", ROUND_TRIPS, ids=[r[1] for r in ROUND_TRIPS])
def test_round_trip_through_numpy(survey, tmp_path, reader, name, cls, attrs):
    original = reader(survey / name)
    assert original.text() == expected_text(survey / name)
    rebuilt = cls()
    for a in attrs:
        value = getattr(original, a)
        setattr(rebuilt, a, np.array(value) if isinstance(value, np.ndarray) else value)
    rebuilt.write(tmp_path / name)
    assert (tmp_path / name).read_bytes() == expected_text(survey / name).encode()


def test_parameter_file_round_trip(tmp_path):
    p = mrs.read_parameters(SOURCE / "inversion/tests/data/golden/params.qin")
    assert (p.window_ms, p.filter_mode, p.band_hz, p.notch_on, p.notch_passes) == (200, 1, 10.0, True, 3)
    p.matrix_path, p.data_path, p.layers, p.cp = "/data/site.mrm", "/data/b1.inp", 12, 8.5e-9
    p.write(tmp_path / "p.qin")
    # Line 3 in the program's conversions, formatted here.
    line3 = ("%5i  %2i  %4.2f  %6.2f  %8.2f  %3i  %2i %2i %2i %2i %4.1f %2i %3.2e %2i %8.2f\n"
             % (200, 1, 10.0, 15.0, -1.0, 12, 1, 1, 1, 1, 50.0, 1, 8.5e-9, 3, -1.0))
    assert (tmp_path / "p.qin").read_text() == "/data/site.mrm\n/data/b1.inp\n" + line3
    again = mrs.read_parameters(tmp_path / "p.qin")
    again.write(tmp_path / "again.qin")
    assert same_bytes(tmp_path / "again.qin", tmp_path / "p.qin")


def test_matrix_arrays_are_the_file(survey):
    """q, z and the kernel against the file's own lines, parsed here: line 1 header, seven
    section rows, 100 (q, z) rows, then per depth and pulse moment the scaled re and im."""
    lines = (survey / "site.mrm").read_text().splitlines()
    m = mrs.read_matrix(survey / "site.mrm")
    grid = np.array([[float(t) for t in l.split()[:2]] for l in lines[8:108]])
    np.testing.assert_array_equal(m.q, grid[:, 0])
    np.testing.assert_array_equal(m.z, grid[:, 1])
    table = np.array([[int(t) for t in l.split()[-2:]] for l in lines[108:]]).reshape(100, 100, 2)
    np.testing.assert_array_equal(m.re, table[:, :, 0])
    np.testing.assert_array_equal(m.im, table[:, :, 1])
    np.testing.assert_array_equal(m.kernel, table[:, :, 0] / 10000 + 1j * (table[:, :, 1] / 10000))
    assert m.kernel.shape == (100, 100) and m.kernel.dtype == np.complex128


def test_views_write_into_the_object(survey):
    job = mrs.read_job(survey / "job.qmc")
    job.computing[0] = 2100.0
    assert "2100.00" in job.text().splitlines()[2]
    model = mrs.read_model(survey / "model.mod")
    with pytest.raises(ValueError):
        model.layers[0, 0] = 1.0  # a copy: read-only, so that the edit is not silently lost


def test_stacked_signals_read_back(survey):
    results = mrs.read_results(survey / "syn.qov")
    n = len(results.records)
    s = mrs.read_stacked_signals(survey / "syn.qid", n)
    assert s.values.shape == (s.sample_count, n) and len(s.offsets) == n + 1
    assert np.all(np.diff(s.offsets) >= 0)


def test_hydrus_project_and_export_index(survey, tmp_path):
    project = tmp_path / "1infiltr"
    shutil.copytree(SOURCE / "hydconv/tests/data/1infiltr", project)
    run = mrs.read_hydrus(project)
    assert run.theta.shape == (len(run.print_times), run.node_count)
    assert run.observation_theta.shape == (len(run.observation_nodes), len(run.observation_times))
    assert np.all((run.theta >= 0) & (run.theta <= 1))
    # The same Surfer table as the command writes beside the project.
    cli = tmp_path / "cli"
    shutil.copytree(project, cli / "1infiltr")
    from conftest import run_tool
    run_tool("hydrus", "to-mrs", cli / "1infiltr", survey / "site.mrm", cli / "series.bhm",
             "--seed", "3", "--yes", cwd=cli)
    assert run.surfer_text() == (cli / "HYDRUS_to_Surfer" / "HYDRUS_to_Surfer.dat").read_text()
    # The export tree and its index, as the command writes them (the sounding files carry
    # the time of writing on line 2).
    steps = []
    out = mrs.export_hydrus(run, mrs.read_matrix(survey / "site.mrm"), tmp_path / "series.bhm", seed=3,
                            progress=lambda done, total: steps.append((done, total)))
    assert out["print_times"] == len(run.print_times)
    assert sorted(steps) == [(k, len(run.print_times)) for k in range(1, len(run.print_times) + 1)]
    assert same_bytes(tmp_path / "series.bhm", cli / "series.bhm")
    ours = sorted(p.relative_to(tmp_path / "series") for p in (tmp_path / "series").rglob("*") if p.is_file())
    theirs = sorted(p.relative_to(cli / "series") for p in (cli / "series").rglob("*") if p.is_file())
    assert ours == theirs and ours
    for rel in ours:
        a = (tmp_path / "series" / rel).read_text().splitlines()
        b = (cli / "series" / rel).read_text().splitlines()
        if rel.suffix == ".inp":
            a, b = a[:1] + a[2:], b[:1] + b[2:]
        assert a == b, rel
    # The series inverted by the command, read back through the index.
    run_tool("invert-series", tmp_path / "series.bhm", survey / "site.mrm", cwd=tmp_path)
    series = mrs.read_hydrus_results(tmp_path / "series.bhm", run)
    np.testing.assert_array_equal(series.times, run.print_times)
    for layers in series.layers:
        assert np.all((layers[:, 2] >= 0) & (layers[:, 2] <= 1)) and np.all(np.diff(layers[:, 0]) > 0)
    # The layout of the newer inversion program (eleven header values on line 1).
    mrs.export_hydrus(run, mrs.read_matrix(survey / "site.mrm"), tmp_path / "v12.bhm", version="12")
    converter = next((tmp_path / "v12").rglob("*.mod"))
    model = mrs.read_model(converter)
    assert model.layout == mrs.ModelLayout.CONVERTER
    copy = tmp_path / "copy.mod"
    model.write(copy)
    assert copy.read_text() == model_comment_as_written(converter)
