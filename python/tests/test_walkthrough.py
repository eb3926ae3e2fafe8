"""The walk-through of docs/python.md runs as it stands, pasted block after block."""
import os
import re

import numpy as np

from conftest import SOURCE


def test_walkthrough_runs(tmp_path, monkeypatch):
    text = (SOURCE / "docs" / "python.md").read_text()
    blocks = re.findall(r"```python\n(.*?)```", text, re.S)
    assert len(blocks) >= 5
    monkeypatch.chdir(tmp_path)
    namespace = {}
    for block in blocks:
        exec(compile(block, "docs/python.md", "exec"), namespace)
    assert (tmp_path / "profile.png").stat().st_size > 1000
    for name in ("site.qmc", "site.mrm", "syn.mod", "syn.inp", "syn.01", "syn.qov", "syn.qvi"):
        assert (tmp_path / name).is_file(), name
    water = namespace["water"]
    assert np.all(np.isfinite(water)) and water.max() > 0.05
    assert os.path.getsize(tmp_path / "site.mrm") > 100000
