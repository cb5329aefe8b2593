"""The saver's run modes on the real program: which window each command line opens."""
import time

import pytest

import harness

SHOW = "TKumoyomiSaverForm"
SETTINGS = "TKumoyomiSaverSetteiForm"
OURS = {SHOW, SETTINGS, "TPrvForm"}


def our_windows(pid):
    return [w for w in harness.windows() if w.pid == pid and w.cls in OURS | {"TApplication"}]


@pytest.mark.parametrize("args,windows", [
    (["/Sx"], set()),
    (["s"], set()),
    (["-s"], set()),
    (["/a"], set()),
    (["/px", "5"], set()),
    # The watch sees a window that lives for a moment: a handle that names no window gives
    # the application's window and nothing more.
    (["/p", "-5"], {"TApplication"}),
])
def test_other_parameters_end_at_once_without_a_window(saver, programs, args, windows):
    seen, end = harness.watch(programs, saver, *args)
    # A window that lives for a moment can slip between two looks on a busy machine (a CI run
    # once missed it three times in a row): the positive control may look again, the cases that
    # must open nothing never do.
    for _ in range(5 if windows else 0):
        if seen == windows:
            break
        seen, end = harness.watch(programs, saver, *args)
    assert end == "exit 0"
    assert seen == windows


@pytest.mark.parametrize("args", [["/s"], ["/S"], ["/s", "123"]])
def test_show_switches_open_the_show_which_a_key_ends(saver, programs, tmp_path, args):
    from test_show import Trace

    trace = Trace(tmp_path / "trace.txt")
    p = programs(saver, *args, env={"KUMOYOMI_TRACE": harness.windows_path(trace.path)})
    show = harness.wait_for(lambda: harness.find_window(SHOW), 30)
    assert show, "no show window"
    assert show.title == "KumoyomiSaverForm"
    app = [w for w in our_windows(show.pid) if w.cls == "TApplication"]
    assert [w.title for w in app] == ["くもよみセーバー"]
    time.sleep(2)
    harness.xdotool("key", "space")
    # The key closes the show's window (its own closing, not some other end), and the
    # program ends well.
    assert harness.wait_for(lambda: not harness.find_window(SHOW) or not p.running(), 20), "the show did not end"
    assert [d for _, d in trace.events("close")] == ["key"]
    assert p.wait(20) == 0, "the show did not end on a key"


@pytest.mark.parametrize("args", [[], ["/c"], ["/C"], ["/c:123"], ["/Cfoo"]])
def test_settings_switches_open_the_dialog(saver, programs, args):
    p = programs(saver, *args)
    dialog = harness.wait_for(lambda: harness.find_window(SETTINGS), 30)
    assert dialog, "no settings dialog"
    assert not harness.find_window(SHOW)
    app = [w for w in our_windows(dialog.pid) if w.cls == "TApplication"]
    assert [w.title for w in app] == ["くもよみセーバー"]
    harness.close_windows(SETTINGS)
    assert p.wait(20) == 0


@pytest.mark.parametrize("args", [["/p"], ["/P"], ["/p", "abc"], ["/p", "12x"]])
def test_preview_without_a_handle_ends_cleanly(saver, programs, args):
    # Watched while it runs: once it has ended, its windows are gone whatever it opened.
    seen, end = harness.watch(programs, saver, *args)
    assert end == "exit 0"
    assert not seen & OURS


def start_preview(programs, saver, width, height, seconds, env=None, *extra):
    """The host opens a pane and starts the saver with "/p <pane>"; returns the host and the
    lines it printed up to "ready"."""
    host = programs(harness.WIN64 / "e2e_preview_host.exe", "40", "60", str(width), str(height), str(seconds),
                    harness.windows_path(saver), *extra, env=env)
    lines = []
    while True:
        line = host.readline(60)
        assert line is not None, f"preview host stopped: {lines}"
        lines.append(line)
        if line == "ready":
            return host, lines


@pytest.mark.parametrize("switch,width,height,live", [("/p", 152, 112, True), ("/P", 300, 120, True),
                                                      ("/p", 152, 112, False)])
def test_preview_plays_the_show_in_the_pane_and_ends_with_it(saver, programs, shots, tmp_path, switch, width,
                                                            height, live):
    # Wine does not compose a child window of another process into its pane, so what the
    # preview paints is checked in-process by the Windows tests; here the window and the trace.
    from test_show import Trace

    trace = Trace(tmp_path / "trace.txt")
    env = {"KUMOYOMI_TRACE": harness.windows_path(trace.path)}
    if not live:
        env["WINEDLLOVERRIDES"] = "mscoree,mshtml=;d3d9="  # Direct3D cannot be loaded: the still picture
    # Live, the host also presses keys and moves the mouse over the pane before "ready".
    host, lines = start_preview(programs, saver, width, height, 30, env, *(["input"] if live else []))
    child = [l for l in lines if l.startswith("child ")]
    assert child, lines
    _, cls, x, y, w, h, pid = child[0].split()
    # The pane has a border and a caption, so its client area is smaller than its window.
    _, client_w, client_h = [l for l in lines if l.startswith("client ")][0].split()
    assert (int(client_w), int(client_h)) != (width, height)
    if live:
        # The show, over the pane's client area, its games advancing.
        assert (cls, int(x), int(y), int(w), int(h)) == ("TKumoyomiSaverForm", 0, 0, int(client_w), int(client_h))
        assert harness.wait_for(lambda: trace.events("deal"), 30, 0.2), "no game in the preview"
        assert [d for _, d in trace.events("display")] == [f"preview {client_w}x{client_h}"]
        assert harness.wait_for(lambda: trace.frames() >= 80, 20, 0.2), f"the preview stopped: {trace.frames()}"
        # The keys and the mouse move over the pane ended nothing and the preview plays on.
        assert "after-input 1 1" in lines, lines
        frames = trace.frames()
        assert harness.wait_for(lambda: trace.frames() >= frames + 40, 20, 0.2), "the preview stopped after input"
    else:
        # The still picture over the pane's window rectangle, as the saver reads it with
        # GetWindowRect; the trace says why.
        assert (cls, int(x), int(y), int(w), int(h)) == ("TPrvForm", 0, 0, width, height)
        assert harness.wait_for(lambda: trace.events("display"), 10, 0.2)
        assert [d for _, d in trace.events("display")] == [f"still {client_w}x{client_h}"]
    # The application's own window carries the title and stays hidden.
    assert [l for l in lines if l.startswith("app ")] == ["app 0 くもよみセーバー"]
    harness.screenshot(shots / "preview.png")

    rest = []
    while (line := host.readline(60)) is not None:
        rest.append(line)
    # The host waits 10 s; its "gone-after" line says how long the saver took.
    assert "exit 0" in rest, f"the preview did not end with its pane: {rest}"


def test_the_show_started_during_a_preview_ends_it_and_plays(saver, programs, tmp_path):
    from test_show import start_show

    host, lines = start_preview(programs, saver, 152, 112, 60)
    child = [l for l in lines if l.startswith("child ")]
    assert child and child[0].split()[1] == "TKumoyomiSaverForm", lines
    pid = int(child[0].split()[-1])
    show, trace = start_show(programs, saver, tmp_path)
    assert harness.wait_for(lambda: not [w for w in harness.windows() if w.pid == pid], 5), "the preview went on"
    # The desktop as it is: the switch to 640x480 is not ticked.
    assert [d for _, d in trace.events("display")] == ["window 640x480 picture 640x480 at 0,0"]
    harness.xdotool("key", "a")
    assert show.wait(15) == 0


def test_preview_ends_when_the_pane_process_goes(saver, programs):
    host = programs(harness.WIN64 / "e2e_preview_host.exe", "40", "60", "152", "112", "60",
                    harness.windows_path(saver))
    child = None
    while (line := host.readline(40)) not in (None, "ready"):
        if line.startswith("child "):
            child = line.split()
    assert child, "no preview window"
    pid = int(child[-1])
    assert harness.wait_for(lambda: [w for w in harness.windows() if w.pid == pid], 10)
    host.kill()  # the pane's process dies without destroying its windows
    gone = harness.wait_for(lambda: not [w for w in harness.windows() if w.pid == pid], 15)
    assert gone, "the preview outlived its pane"
