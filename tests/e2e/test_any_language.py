"""The saver on a Windows in another language: an English Wine prefix (code page 1252,
without the Japanese Windows faces). The Japanese texts appear as on a Japanese Windows,
a user idiom file made on a Japanese machine (Shift_JIS) loads, and settei.ini is written
in Shift_JIS."""
import os
import shutil
import subprocess
import time
from pathlib import Path

import pytest

import harness
from test_show import SEED, Trace, first_deal

SHOW = "TKumoyomiSaverForm"
PREFIX = Path(os.environ.get("KUMOYOMI_EN_PREFIX", harness.ROOT / "build" / "wineprefix-en"))
# One prefix for the whole module: its tests run one after another on one worker.
pytestmark = pytest.mark.xdist_group("wineprefix-en")
ENGLISH = {"WINEPREFIX": str(PREFIX), "LANG": "en_US.UTF-8", "LC_ALL": "en_US.UTF-8"}
HINT = (395, 445, 640, 470)  # the Ctrl hint at the bottom right, over still background


def run_english(exe, *args):
    """One of the test helpers in the English prefix; its output, having checked that it succeeded."""
    code, out = harness.run(harness.WIN64 / exe, *args, env=ENGLISH, timeout=90)
    assert code == 0, f"{exe} {' '.join(args)}: exit {code}\n{out}"
    return out


@pytest.fixture(scope="module")
def english():
    """An English prefix of its own (made once), with its own wineserver for the module."""
    env = harness.wine_env(ENGLISH)
    if not (PREFIX / ".kumoyomi-ready").exists():
        PREFIX.mkdir(parents=True, exist_ok=True)
        subprocess.run(["wineboot", "-i"], env=dict(env, DISPLAY=""), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=600)
        subprocess.run(["wineserver", "-w"], env=env, timeout=300)
        (PREFIX / ".kumoyomi-ready").touch()
    harness.ensure_wineserver(ENGLISH)
    # The first program starts the prefix's services, which would hold its output open.
    subprocess.run(["wine", str(harness.WIN64 / "e2e_windows.exe"), "codepage"], env=env, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    _, out = harness.run(harness.WIN64 / "e2e_windows.exe", "codepage", env=ENGLISH)
    assert out.strip() == "1252", "the English prefix does not run with code page 1252"
    yield PREFIX
    subprocess.run(["wineserver", "-k"], env=env)


def user_idioms(path, count=300):
    """A user idiom file as a Japanese Windows makes it: Shift_JIS, CR LF, a 15-line header."""
    kanji = "春夏秋冬東西南北山川海空風雨雪月花鳥"
    lines = [f"ヘッダー{i}" for i in range(15)]
    for i in range(count):
        a, b, c, d = (kanji[(i // len(kanji) ** k) % len(kanji)] for k in range(4))
        lines += [a + b + c + d, f"意味その{i}、～を表す", f"よみ{i}"]
    path.write_bytes("\r\n".join(lines).encode("cp932"))


def ctrl_hint(shot):
    return list(shot.crop(HINT).getdata())


def run_show(programs, saver, tmp_path, shots, name, env=None):
    trace = Trace(tmp_path / f"{name}.txt")
    show = programs(saver, "/s", env={"KUMOYOMI_TRACE": harness.windows_path(trace.path), "KUMOYOMI_SEED": SEED,
                                      **(env or {})})
    assert harness.wait_for(lambda: trace.frames() >= 40 or not show.running(), 90, 0.2), "no frames"
    assert show.running()
    time.sleep(1)
    shot = harness.screenshot(shots / f"{name}.png")
    harness.xdotool("key", "space")
    assert show.wait(20) is not None
    return trace, shot


def test_the_show_speaks_japanese_on_an_english_windows(english, programs, saver, tmp_path, shots):
    settings_dir = english / "drive_c" / "MarlinBenchWorks" / "KumoyomiSaverData"
    settings_dir.mkdir(parents=True, exist_ok=True)
    (settings_dir / "settei.ini").unlink(missing_ok=True)
    idioms = settings_dir / "追加問題.txt"
    user_idioms(idioms)

    trace, shot = run_show(programs, saver, tmp_path, shots, "english", ENGLISH)
    # The catalogue, user idioms included, is the one the Japanese-locale reader makes.
    simulated = subprocess.run([str(harness.native_tool()), "simulate", "--seed", SEED,
                                "--frames", "1", "--standin", "--idioms", str(idioms)],
                               capture_output=True, text=True, check=True)
    first = first_deal(simulated.stdout)
    assert trace.events("deal")[0][1] == first
    # The user's own idioms come in the first game.
    assert int(first.split(" ")[0].split("=")[1].split(":")[0]) >= 170, first

    # The Ctrl hint looks as it does on a Japanese Windows, pixel for pixel.
    with harness.without_settings():  # the defaults, as in the English prefix: no clock over the hint
        _, japanese = run_show(programs, saver, tmp_path, shots, "japanese")
    hint = ctrl_hint(shot)
    assert len(set(hint)) > 20, "no text in the Ctrl hint"
    assert hint == ctrl_hint(japanese), "the Ctrl hint differs from a Japanese Windows"


def test_settei_ini_written_on_an_english_windows_is_shift_jis(english):
    # settei.ini as the saver writes it, read back by the Japanese-locale reader.
    code, out = harness.run(harness.WIN64 / "win_tests.exe", "--gtest_filter=SettingsOnAnyCodePage.*",
                            env=ENGLISH, timeout=120)
    assert code == 0 and "[  PASSED  ] 1 test" in out, out


def test_the_dialog_and_its_messages_speak_japanese_on_an_english_windows(english, programs, saver, shots):
    settings_dir = english / "drive_c" / "MarlinBenchWorks" / "KumoyomiSaverData"
    (settings_dir / "settei.ini").unlink(missing_ok=True)
    base = english / "drive_c" / "kumoyomi-e2e"
    shutil.rmtree(base, ignore_errors=True)
    (base / "music" / "sub").mkdir(parents=True)
    (base / "music" / "SONG.MID").write_bytes(b"\0" * 16)  # not a piece: extensions are exact

    def helper(*args):
        return run_english("e2e_dialog.exe", *args)

    p = programs(saver, "/c", env=ENGLISH)
    texts = {f[0]: "\t".join(f[9:]) for f in (line.split("\t") for line in helper("state").splitlines())
             if len(f) >= 10}
    time.sleep(1)  # the radio group acts only after its first half second
    harness.screenshot(shots / "dialog-english.png")
    assert {name: texts.get(name) for name in ("BtnAddWord", "RGBGM.2", "CheckBoxPassWord", "BtnCancel")} == {
        "BtnAddWord": "四文字言葉の追加", "RGBGM.2": "ランダムに流す", "CheckBoxPassWord": "パスワードで終了する",
        "BtnCancel": "キャンセル"}

    helper("click", "RGBGM.2")
    helper("browse", "C:\\kumoyomi-e2e\\music")
    lines = dict(line.split("\t", 1) for line in helper("message").splitlines() if "\t" in line)
    assert lines.get("text", "").replace("\\r", "\r") == (
        "選択したフォルダには音楽ファイルがありません。\r「変更」ボタンをクリックして\r他のフォルダを選んでください。")
    helper("click", "BtnCancel")
    assert p.wait(30) == 0
    shutil.rmtree(base, ignore_errors=True)


def test_the_help_and_the_idiom_file_open_in_japanese_on_an_english_windows(english, programs, saver, shots):
    """Notepad on a Windows in another language reads the shipped texts (UTF-8 with a
    byte-order mark) as Japanese, opened by the dialog's buttons as the user opens them."""
    settings_dir = english / "drive_c" / "MarlinBenchWorks" / "KumoyomiSaverData"
    settings_dir.mkdir(parents=True, exist_ok=True)
    (settings_dir / "settei.ini").unlink(missing_ok=True)
    # Where the installer puts them: the help in the data folder, the idioms in the settings.
    shutil.copy(harness.DIST / "ReadMe.txt", saver.parent / "KumoyomiSaverData" / "ReadMe.txt")
    shutil.copy(harness.DIST / "KumoyomiSaverData" / "追加問題.txt", settings_dir / "追加問題.txt")

    # Text files open in Notepad, as on Windows (Wine's prefix has the program's key but does
    # not map .txt to it). Windows' Notepad draws Japanese through the font links of its face;
    # Wine's bitmap "System" face has none, so its Notepad gets a face that holds Japanese.
    for key, value in [((r"HKLM\Software\Classes\.txt", "/ve"), ("/d", "txtfile")),
                       ((r"HKCU\Software\Microsoft\Notepad", "/v", "lfFaceName"), ("/d", "IPAGothic"))]:
        subprocess.run(["wine", "reg", "add", *key, *value, "/f"], env=harness.wine_env(ENGLISH),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120,
                       check=True)
    p = programs(saver, "/c", env=ENGLISH)
    run_english("e2e_dialog.exe", "state")  # waits for the dialog
    time.sleep(1)
    for button, name, line in [("BtnHelp", "readme", "■ くもよみセーバーとは"),
                               ("BtnAddWord", "idioms", "くもよみセーバー　追加問題ファイル")]:
        run_english("e2e_dialog.exe", "click", button)
        shown = harness.wait_for(lambda: harness.run(harness.WIN64 / "e2e_click.exe", "edit", "Notepad",
                                                     env=ENGLISH)[1], 60, 0.5)
        assert shown, f"{button} opened no Notepad"
        time.sleep(2)
        harness.screenshot(shots / f"notepad-{name}-english.png")
        assert line in shown, shown[:300]
        run_english("e2e_windows.exe", "close", "Notepad")
        assert harness.wait_for(lambda: harness.run(harness.WIN64 / "e2e_click.exe", "texts", "Notepad",
                                                    env=ENGLISH)[0] != 0, 30, 0.5), "Notepad stayed"
    run_english("e2e_dialog.exe", "click", "BtnCancel")
    assert p.wait(30) == 0
