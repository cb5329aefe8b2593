"""The installer's usage ("/?" or any unknown switch) on the smallest screen: one command a
line, none broken inside a switch, and nothing installed."""
import subprocess
import time

import harness

MESSAGE = "#32770"


def click(*args):
    return harness.run(harness.WIN64 / "e2e_click.exe", *args)


def test_the_usage_breaks_no_switch_over_two_lines(shots):
    windows = harness.prefix_path(r"C:\windows")
    before = set(windows.iterdir())
    proc = subprocess.Popen(["wine", str(harness.DIST / "KumoyomiSaverSetUp.exe"), "/?"], env=harness.wine_env(),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    try:
        box = harness.wait_for(lambda: click("texts", MESSAGE)[1], 60)
        assert box, "no usage message"
        text = [t for t in box.splitlines()[1:] if t.startswith("使い方")][0].split("\\n")
        assert text[0] == "使い方:"
        for switches in ["", " /S", " /uninstall", " /uninstall /S"]:
            assert "KumoyomiSaverSetUp.exe" + switches in text, text
        time.sleep(1)
        harness.screenshot(shots / "usage.png")
        fits = [l for l in click("fits", MESSAGE)[1].splitlines() if l.startswith("fits")]
        assert fits and all(l == "fits 1" for l in fits), fits
        click("click", MESSAGE, "#1")
        assert proc.wait(timeout=60) == 1
    finally:
        if proc.poll() is None:
            proc.kill()
    assert set(windows.iterdir()) == before, "the usage changed the Windows folder"
