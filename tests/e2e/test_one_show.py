"""Only one show per session: a second "/s" leaves at once and the first runs on; the other
modes still open beside a running show."""
import harness
from test_show import start_show

SHOW = "TKumoyomiSaverForm"
SETTINGS = "TKumoyomiSaverSetteiForm"


def test_a_second_show_leaves_at_once_and_the_first_runs_on(programs, saver, tmp_path):
    first, trace = start_show(programs, saver, tmp_path)
    [window] = [w for w in harness.windows() if w.cls == SHOW]

    second_trace = tmp_path / "second.txt"
    second = programs(saver, "/s", env={"KUMOYOMI_TRACE": harness.windows_path(second_trace)})
    assert second.wait(30) == 0
    assert not second_trace.exists() or not second_trace.read_text(), "the second show started"
    assert [w.hwnd for w in harness.windows() if w.cls == SHOW] == [window.hwnd]

    # The first still draws: its frames go on after the second has gone.
    frames = trace.frames()
    assert harness.wait_for(lambda: trace.frames() >= frames + 40, 30, 0.2), "the first show stopped drawing"
    assert first.running()
    assert harness.find_window(SHOW).hwnd == window.hwnd

    # Settings open beside the running show and close on their own.
    dialog = programs(saver, "/c")
    assert harness.wait_for(lambda: harness.find_window(SETTINGS), 30), "no settings dialog beside the show"
    harness.close_windows(SETTINGS)
    assert dialog.wait(20) == 0

    harness.xdotool("key", "space")
    assert first.wait(20) is not None, "the first show did not end on a key"

    # With the first show gone, "/s" shows again.
    again = programs(saver, "/s")
    assert harness.wait_for(lambda: harness.find_window(SHOW), 30), "no show after the first ended"
    harness.xdotool("key", "space")
    assert again.wait(20) is not None
