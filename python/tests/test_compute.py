"""The computations from Python: the same numbers and files as the mrs command, the field
against Biot-Savart, the GIL released, progress reported."""
import shutil
import threading
import time

import numpy as np
import pytest

import mrs
from conftest import SOURCE, run_tool


def read(p):
    with open(p, "rb") as f:
        return f.read()


def test_kernel_is_the_commands_matrix(survey):
    calls = []
    matrix = mrs.kernel(mrs.read_job(survey / "job.qmc"), threads=3,
                        progress=lambda stage, done, total: calls.append((stage, done, total)))
    assert matrix.text().encode() == read(survey / "site.mrm")
    # Both bars end full: 51 computed depths against a maximum of 50.
    for stage in ("field", "integration"):
        steps = [c for c in calls if c[0] == stage]
        assert steps[-1] == (stage, 51, 50) and len(steps) == 51


def test_kernel_computes_the_values_the_window_shows(tmp_path):
    """A frequency and a pulse of two decimals: the window shows them with one, and the run
    computes what it shows (as the command does)."""
    job = mrs.example_job()
    job.computing[0] = 2000.46
    job.computing[3] = 40.04
    job.section[1] = 5.03
    job.write(tmp_path / "job.qmc")
    said = run_tool("kernel", "job.qmc", "site.mrm", cwd=tmp_path)
    named = [l.split("job.qmc: ", 1)[1] for l in said.stderr.splitlines() if "shown and computed" in l]
    assert any("2000.46 is shown and computed as 2000.5" in l for l in named)
    with pytest.warns(UserWarning) as warned:
        matrix = mrs.kernel(job)
    assert [str(w.message) for w in warned] == named
    assert matrix.text().encode() == read(tmp_path / "site.mrm")
    assert job.computing[0] == 2000.46  # the caller's job is left as it was


def test_forward_is_the_commands_amplitude_table(survey):
    f = mrs.forward(mrs.read_model(survey / "model.mod"), survey / "site.mrm")
    assert f.table() == (survey / "syn.eq").read_text()
    assert len(f.q) == len(f.e1) == len(f.e2) == 24
    # Water only from 5 m down: the smallest pulse moment, which probes the top metres,
    # sees far less than the largest signal.
    assert abs(f.e1[0]) < 0.2 * np.abs(f.e1).max()


def test_synthetic_is_the_commands_data_set(survey, tmp_path):
    made = mrs.synthetic(mrs.read_model(survey / "model.mod"), mrs.read_matrix(survey / "site.mrm"),
                         tmp_path / "syn.mod", noise=20, seed=1)
    assert made.seed == 1 and len(made.q) == 24
    names = sorted(p.name for p in tmp_path.iterdir())
    assert names == sorted(p.name for p in (survey / "data").iterdir())
    for name in names:
        ours, theirs = read(tmp_path / name), read(survey / "data" / name)
        if name.endswith(".inp"):  # line 2 holds the minute of writing
            ours, theirs = [x.splitlines()[:1] + x.splitlines()[2:] for x in (ours, theirs)]
        assert ours == theirs, name


def test_records_as_the_processing_reads_them(survey):
    data = mrs.read_sounding(survey / "data" / "syn.inp")
    assert (data.format, len(data.records), data.f0) == ("dotzero", 24, 2000.0)
    table = mrs.read_sounding_file(survey / "data" / "syn.inp").table
    # The pulse moment of each record from its currents, against the sounding file's
    # column (written truncated to whole A-ms).
    assert np.all(np.abs(data.q1 - table[:, 1]) < 1.0)
    for k in (0, 23):
        record = data.records[k]
        written = mrs.read_synthetic_record(survey / "data" / f"syn.0{k + 1}").columns
        rows = min(record.signals.shape[1], written.shape[1])
        np.testing.assert_array_equal(record.signals[1, :rows].real, written[4, :rows])  # FID1 re
        np.testing.assert_array_equal(record.signals[2, :rows].imag, written[9, :rows])  # FID2 im


def test_process_is_the_commands_processing(data_copy, tmp_path):
    cli = tmp_path / "cli"
    shutil.copytree(data_copy, cli)
    run_tool("process", "syn.inp", cwd=cli)
    percents = []
    s = mrs.process(data_copy / "syn.inp", progress=percents.append)
    assert s.count == 24 and len(s.q1) == 24 and np.all(np.diff(s.q1) > 0)
    assert s.fitted_curves.shape == (24, s.window_samples)
    assert percents and percents[0] == 0 and percents == sorted(percents)
    outputs = [p.name for p in cli.iterdir() if p.suffix in (".qbl", ".qid") or p.suffix.startswith(".f")]
    assert len(outputs) == 26
    for name in outputs:
        assert read(data_copy / name) == read(cli / name), name
    assert s.stacked_text() == (cli / "syn.qid").read_text()
    assert s.blacklist_text() == (cli / "syn.qbl").read_text()


def test_process_with_a_parameter_file_and_a_blacklist(tmp_path):
    """The processing's golden sounding (records 1, 2, 4, 5; record 4 marked bad; band-pass
    with three notch passes from a parameter file): the files it keeps as expected."""
    golden = SOURCE / "inversion/tests/data/golden"
    for f in (golden / "input").iterdir():
        shutil.copy(f, tmp_path / f.name)
    s = mrs.process(tmp_path / "site.inp", golden / "params.qin")
    for name in ("site.qbl", "site.f2", "site.qid"):
        assert read(tmp_path / name) == read(golden / "expected" / name), name
    every = s.all_records
    assert list(every["number"]) == [1, 2, 4, 5] and list(every["blacklisted"]) == [0, 0, 1, 0]
    assert s.count == 3 and 4 not in s.numbers


def test_invert_is_the_commands_inversion(data_copy, monkeypatch):
    # The command first, then the module in the same folder with the same relative paths:
    # the report names them.
    run_tool("invert", "syn.inp", "site.mrm", cwd=data_copy)
    files = {n: read(data_copy / n) for n in ("syn.qov", "syn.qvi", "syn_TF.txt", "syn.qbl")}
    percents = []
    monkeypatch.chdir(data_copy)
    r = mrs.invert("syn.inp", "site.mrm", progress=percents.append)
    for name, content in files.items():
        assert read(data_copy / name) == content, name
    assert r.results.text().encode() == files["syn.qov"]
    assert r.report.encode() == files["syn.qvi"]
    # The table read back holds the run's values to the decimals the file shows (three for
    # the parameter and the RMSE, six for sqrt(TF / 101) and the norms).
    shown, run = mrs.read_trade_off(data_copy / "syn_TF.txt").rows.copy(), r.trade_off.copy()
    for rows in (shown, run):
        rows[:, 1] = np.sqrt(rows[:, 1] / 101)
    half_unit = np.array([5e-4, 5e-7, 5e-4, 5e-7, 5e-7]) * (1 + 1e-9)
    assert np.all(np.abs(shown - run) <= half_unit)
    assert percents[-1] == 100
    assert (r.parameters.window_ms, r.parameters.time_constant_ms) == (200, 15.0)  # the automatic values
    # The second aquifer (25-45 m, 30 %) stands out against the dry host below 60 m.
    layers = r.layers
    mid = (layers[:, 0] + layers[:, 1]) / 2
    aquifer = layers[(mid > 28) & (mid < 42), 2].mean()
    host = layers[(mid > 60) & (mid < 90), 2].mean()
    assert aquifer > 3 * host


def test_the_demonstration(tmp_path):
    """The files of mrs demo, made again from Python: the kernel of its job, the amplitudes
    and the synthetic sounding of its model (20 nV, seed 1), and its inversion, run in the
    demonstration's folder with its paths (the report names them)."""
    demo = tmp_path / "demo"
    run_tool("demo", demo, "--seed", "1", cwd=tmp_path)
    made = {p.name: read(p) for p in demo.iterdir() if p.is_file()}
    matrix = mrs.kernel(mrs.read_job(demo / "example.qmc"))
    assert matrix.text().encode() == made["example.mrm"]
    model = mrs.example_model()  # the demonstration's model, as it writes example.mod
    assert model.text().encode() == made["example.mod"]
    assert mrs.forward(model, matrix).table().encode() == made["sounding.eq"]
    ours = tmp_path / "ours"
    ours.mkdir()
    mrs.synthetic(model, matrix, ours / "sounding.mod", noise=20, seed=1)
    records = sorted(p.name for p in ours.glob("sounding.0*"))
    assert len(records) == 24
    for name in records + ["sounding.mod", "sounding.eq"]:
        assert read(ours / name) == made[name], name
    r = mrs.invert(str(demo / "sounding.inp"), str(demo / "example.mrm"))
    outputs = [n for n in made if n.startswith("sounding.") and n[9:] in ("qov", "qvi", "qbl", "qid")]
    outputs += [n for n in made if n.startswith("sounding.f")] + ["sounding_TF.txt"]
    assert len(outputs) == 29
    for name in outputs:
        assert read(demo / name) == made[name], name
    assert r.results.text().encode() == made["sounding.qov"]


def test_field_of_a_loop_is_biot_savart():
    """Over an earth of 1e8 ohm-m at 1 Hz the induced currents are negligible and the field
    is the static field of the wire, computed here segment by segment (Biot-Savart for a
    straight segment)."""
    n, radius = 24, 50.0
    angles = np.linspace(0, 2 * np.pi, n + 1)
    wire = np.stack([radius * np.cos(angles), radius * np.sin(angles), np.zeros(n + 1)], axis=1)
    wire[-1] = wire[0]
    rng = np.random.default_rng(5)
    receivers = np.stack([rng.uniform(-80, 80, 90), rng.uniform(-80, 80, 90), rng.uniform(5, 60, 90)], axis=1)
    h = mrs.emfield(wire, receivers, [[0, 1e8]], 1.0, current=2.0)

    def segment_field(p, a, b, current):
        # H = I / (4 pi) * (dl x r) / |r|^3 integrated in closed form along the segment.
        d = b - a
        ra, rb = p - a, p - b
        cross = np.cross(d, ra)
        c2 = cross @ cross
        return current / (4 * np.pi) * cross / c2 * (d @ ra / np.linalg.norm(ra) - d @ rb / np.linalg.norm(rb))

    expected = np.array([sum(segment_field(p, wire[k], wire[k + 1], 2.0) for k in range(n)) for p in receivers])
    assert h.shape == (90, 3)
    assert np.abs(h.imag).max() < 1e-3 * np.abs(expected).max()
    scale = np.linalg.norm(expected, axis=1)
    assert np.max(np.linalg.norm(h.real - expected, axis=1) / scale) < 1e-3


def test_receivers_beyond_one_call_of_the_library():
    """160 receivers take three calls of at most 75; each receiver's field is the one it has
    alone (to the library's accuracy: its radial tables span the receivers of a call)."""
    wire = [[-20, -20, 0], [20, -20, 0], [20, 20, 0], [-20, 20, 0], [-20, -20, 0]]
    layers = [[10, 30], [0, 300]]
    receivers = np.stack([np.linspace(-50, 50, 160), np.zeros(160), np.full(160, 7.0)], axis=1)
    all_at_once = mrs.emfield(wire, receivers, layers, 2000.0)
    one_by_one = np.concatenate([mrs.emfield(wire, r[None, :], layers, 2000.0) for r in receivers])
    scale = np.linalg.norm(one_by_one, axis=1)
    assert np.all(np.linalg.norm(all_at_once - one_by_one, axis=1) < 1e-3 * scale)


def test_computations_release_the_gil(survey):
    """The main thread notes the time while a kernel runs in another. A computation that held
    the GIL would stop it for the whole run: the longest pause between its notes must be a
    small part of the run."""
    job = mrs.read_job(survey / "job.qmc")
    span = []

    def compute():
        span.append(time.perf_counter())
        mrs.kernel(job, threads=1)
        span.append(time.perf_counter())

    worker = threading.Thread(target=compute)
    notes = []
    worker.start()
    while worker.is_alive():
        for _ in range(200):
            pass
        notes.append(time.perf_counter())
    worker.join()
    start, end = span
    inside = [t for t in notes if start <= t <= end]
    pauses = np.diff([start, *inside, end])
    assert pauses.max() < 0.3 * (end - start)


def test_a_failing_callback_is_raised_after_the_run(data_copy):
    calls = []

    def progress(percent):
        calls.append(percent)
        raise ZeroDivisionError("stop")

    with pytest.raises(ZeroDivisionError, match="stop"):
        mrs.process(data_copy / "syn.inp", progress=progress)
    assert len(calls) == 1  # not called again once it failed


def test_appraisal_is_the_commands(data_copy, monkeypatch):
    if not hasattr(mrs, "appraise"):
        pytest.skip("the inversion core of this tree has no appraisal")
    run_tool("invert", "syn.inp", "site.mrm", "--appraise", "20", cwd=data_copy)
    theirs = read(data_copy / "syn_appraisal.txt")
    monkeypatch.chdir(data_copy)
    r = mrs.invert("syn.inp", "site.mrm")
    # Without an appraisal the run removes the one of the run before, as the command does.
    assert not (data_copy / "syn_appraisal.txt").exists()
    steps = []
    a = mrs.appraise(r, runs=20, seed=1, progress=lambda done, total: steps.append(done))
    assert read(data_copy / "syn_appraisal.txt") == theirs
    assert a.text().encode() == theirs
    assert a.runs_used == 20 and steps[-1] == 20 and a.depth_of_investigation > 0
    water = a.layers[:, 2:5]  # median, 5 % and 95 % point of the water content
    assert np.all(water[:, 1] <= water[:, 0]) and np.all(water[:, 0] <= water[:, 2])
