"""The installer, KumoyomiSaverSetUp.exe, on a Wine prefix of its own: unzipped from
KumoyomiSaver.zip, its buttons clicked, then the installed saver started "/s" from C:\\windows;
its removal, its silent runs, and stand-in libraries planted beside the programs.

The prefix (build/wineprefix-setup) is made fresh for each session, so that the first
installation meets a machine that never had the saver. The shell's program for text files is
replaced in it by e2e_open_log, which records what the installer asked the shell to open.
Wine honours the requireAdministrator manifest silently: the installer just runs.
"""
import contextlib
import os
import shutil
import subprocess
import tempfile
import time
import zipfile
import pytest

import harness

PREFIX = harness.ROOT / "build" / "wineprefix-setup"
# One prefix for the whole module: its tests run one after another on one worker.
pytestmark = pytest.mark.xdist_group("wineprefix-setup")
ZIP = harness.WIN64 / "KumoyomiSaver.zip"
SETUP = "KumoyomiSaverSetUp.exe"
FORM = "TForm1"
MESSAGE = "#32770"  # the class of message boxes and task dialogs
CAPTION = "くもよみセーバーのインストール"
INSTALLED = ("くもよみセーバーをインストールしました。\\n「設定」→「個人用設定」→「ロック画面」→\\n"
             "「スクリーン セーバー」で「くもよみセーバー」を\\n選んでください。")
OPEN_SETTINGS = "スクリーン セーバーの設定を開く"
REMOVED = "くもよみセーバーを削除しました。"
USER_FILES = "追加した四文字言葉と設定も削除する"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KumoyomiSaver"
FAILED = "くもよみセーバーのインストールに失敗しました。"
NOT_AS_BUILT = "配布されたときと内容が違います: "
NOT_EXTRACTED = ("ZIP ファイルの中から起動されたため、インストールできません。\\n"
                 "ZIP ファイルを右クリックして「すべて展開」を選び、\\n展開したフォルダーの KumoyomiSaverSetUp.exe を起動してください。")
IN_USE = "「スクリーン セーバーの設定」を閉じてから、「再試行」を押してください。"
# Where the desktop's shell cannot open the help as the user, it is not opened as administrator.
README_ELSEWHERE = "説明書を開けませんでした。説明書はここにあります:\\n" + r"C:\windows\KumoyomiSaverData\ReadMe.txt"
LABEL = "くもよみセーバーのインストールを開始します。\\n「インストール」ボタンを押してください。"
DATA_FILES = ["hit.wav", "seikai.wav", "data.qda", "data_large.qda"]
# A library that an earlier installation may have left: a 32-bit image the saver cannot load.
DLL32 = b"MZ" + bytes(0x3A) + b"\x80\0\0\0" + bytes(0x40) + b"PE\0\0\x4c\x01" + bytes(0x100)


def env(extra=None):
    return {"WINEPREFIX": str(PREFIX), "KUMOYOMI_OPEN_LOG": harness.windows_path(PREFIX / "open-log.txt"),
            **(extra or {})}


def wine(*args, timeout=120, check=True, encoding="utf-8"):
    """Runs a Windows program in the prefix to its end. Output goes through a file: Wine's
    services, which the first program starts, keep a pipe open long after it ended."""
    with tempfile.TemporaryFile() as out:
        code = subprocess.run(["wine", *map(str, args)], env=harness.wine_env(env()), stdout=out,
                              stderr=subprocess.DEVNULL, timeout=timeout, stdin=subprocess.DEVNULL).returncode
        out.seek(0)
        stdout = out.read().decode(encoding, errors="replace")
    if check:
        assert code == 0, (args, stdout)
    return subprocess.CompletedProcess(args, code, stdout)


def c(path):
    return PREFIX / "drive_c" / path


WINDOWS = c("windows")
DATA = WINDOWS / "KumoyomiSaverData"
SETTINGS = c("MarlinBenchWorks") / "KumoyomiSaverData"


@pytest.fixture(scope="module")
def prefix():
    if PREFIX.exists():
        subprocess.run(["wineserver", "-k"], env=harness.wine_env(env()), check=False)
        shutil.rmtree(PREFIX)
    subprocess.run([str(harness.ROOT / "scripts" / "wine-prefix")], env=harness.wine_env(env()),
                   stdout=subprocess.DEVNULL, check=True)
    harness.ensure_wineserver(env())
    logger = harness.windows_path(harness.WIN64 / "e2e_open_log.exe")
    wine("reg", "add", r"HKLM\Software\Classes\.txt", "/ve", "/d", "txtfile", "/f")
    wine("reg", "add", r"HKLM\Software\Classes\txtfile\shell\open\command", "/ve", "/d", f'"{logger}" "%1"', "/f")
    yield PREFIX
    subprocess.run(["wineserver", "-k"], env=harness.wine_env(env()), check=False)


@pytest.fixture(scope="module")
def distribution(tmp_path_factory):
    """KumoyomiSaver.zip unzipped, as a user would, into a folder with a Japanese name."""
    folder = tmp_path_factory.mktemp("zip") / "ダウンロード"
    with zipfile.ZipFile(ZIP) as z:
        for info in z.infolist():
            if any(ord(ch) > 127 for ch in info.filename):
                assert info.flag_bits & 0x800, f"{info.filename}: no UTF-8 flag"
        z.extractall(folder)
    return folder


def windows_of(pid=None):
    out = wine(harness.WIN64 / "e2e_windows.exe").stdout
    found = []
    for line in out.splitlines():
        f = line.split("\t")
        if len(f) >= 11 and (pid is None or int(f[1]) == pid):
            found.append(f)
    return found


def texts(window):
    """(pid, client size, child texts) of a visible top-level window, or None."""
    out = wine(harness.WIN64 / "e2e_click.exe", "texts", window, check=False)
    if out.returncode != 0:
        return None
    lines = out.stdout.splitlines()
    pid, client = lines[0].split("\t")
    return int(pid), tuple(map(int, client.split()[1:])), lines[1:]


def click(window, button):
    # Each try starts a Wine program: on a loaded machine a few tries take many seconds. On
    # failure the windows of the prefix tell the next reader what was there instead.
    ok = harness.wait_for(
        lambda: wine(harness.WIN64 / "e2e_click.exe", "click", window, button, check=False).returncode == 0, 60)
    assert ok, f"no {button} in {window}; the windows: {windows_of()}"


def clear_installation():
    for p in [WINDOWS / harness.SCR_NAME, WINDOWS / "VBMP3.dll", DATA, c("MarlinBenchWorks"), PREFIX / "open-log.txt"]:
        if p.is_dir():
            shutil.rmtree(p)
        elif p.exists():
            p.unlink()


@contextlib.contextmanager
def installer(command, shots, name, cwd=None):
    """The installer started with command, killed if it outlives the block. What Wine says of it
    (a crash, an unhandled exception) stays beside the shots, and a failing check says whether
    it was still running."""
    shots.mkdir(parents=True, exist_ok=True)
    # A killed installation can end the desktop's explorer, and with it the desktop.
    harness.hold_desktop(env())
    with open(shots / f"{name}-wine.txt", "wb") as stderr:
        proc = subprocess.Popen(command, cwd=cwd, env=harness.wine_env(env()), stdout=subprocess.DEVNULL,
                                stderr=stderr, stdin=subprocess.DEVNULL)
        try:
            yield proc
        except AssertionError as e:
            state = "running" if proc.poll() is None else f"ended with {proc.returncode}"
            raise AssertionError(f"{e}; the installer: {state}") from e
        finally:
            if proc.poll() is None:
                proc.kill()


def run_installer(distribution, shots, name, button="インストール", client=(337, 122), before_click=None,
                  answer=None, readme=None):
    """Starts the installer from the distribution folder, checks its window, runs before_click
    while it waits, and clicks button; returns (exit code, message text or None). answer, when
    given, is called with the program's pid instead of pressing OK. After the success message,
    what follow_help found goes into the list readme."""
    log_before = len(opened())
    with installer(["wine", str(distribution / SETUP)], shots, name, cwd=distribution) as proc:
        form = harness.wait_for(lambda: texts(FORM), 60)
        assert form, "the installer's window did not open"
        pid, _, children = form
        assert form[1] == client
        assert children == [LABEL, "インストール", "キャンセル"]
        top = [f for f in windows_of(pid) if f[9] == FORM][0]
        assert top[10] == "くもよみセーバーのインストール"
        x, y, w, h = map(int, top[5:9])
        assert abs(x + w / 2 - 320) <= 1 and abs(y + h / 2 - 240) <= 1, "not centred"
        harness.screenshot(shots / f"{name}-window.png")
        if before_click:
            before_click()
        click(FORM, button)
        message = None
        if button == "インストール" and answer:
            message = answer(pid)
        elif button == "インストール":
            message = answer_message(pid, shots / f"{name}-message.png")
        if message == INSTALLED or (answer and message and message[-1] == INSTALLED):
            found = follow_help(pid, shots, name, log_before)
            if readme is not None:
                readme.append(found)
        return proc.wait(timeout=60), message


def answer_message(pid, shot, button="#1"):
    """The text of the message the program with pid shows, after checking its caption and
    taking a screenshot; then presses button (OK)."""
    box = harness.wait_for(lambda: texts(MESSAGE), 60)
    assert box, "no message"
    assert box[0] == pid
    top = [f for f in windows_of(pid) if f[9] == MESSAGE][0]
    assert top[10] in (CAPTION, "くもよみセーバーの削除"), top[10]
    text = [t for t in box[2] if t not in ("OK", "", OPEN_SETTINGS, "キャンセル", "削除", USER_FILES, "再試行")][0]
    time.sleep(1)
    harness.screenshot(shot)
    click(MESSAGE, button)
    return text


def opened():
    log = PREFIX / "open-log.txt"
    return log.read_text(encoding="utf-8").splitlines() if log.exists() else []


def shipped(name):
    return (harness.DIST / name).read_bytes()


def check_installed(dll=None):
    assert (WINDOWS / harness.SCR_NAME).read_bytes() == shipped(harness.SCR_NAME)
    assert (WINDOWS / "VBMP3.dll").read_bytes() == (dll or shipped("VBMP3.dll"))
    for name in DATA_FILES:
        assert (DATA / name).read_bytes() == shipped(f"KumoyomiSaverData/{name}"), name
    assert (DATA / "ReadMe.txt").read_bytes() == shipped("ReadMe.txt")


def earlier_layout():
    DATA.mkdir(parents=True)
    (DATA / "追加問題.txt").write_bytes("前のインストールの問題\r\n".encode("cp932"))
    (DATA / "settei.ini").write_bytes(b"[Clock]\r\nVisible=1\r\n")
    (WINDOWS / "VBMP3.dll").write_bytes(DLL32)  # replaced: the 64-bit saver could not load it


def follow_help(pid, shots, name, log_before):
    """After the success message the help opens through the desktop's shell, as the user
    (Wine's explorer answers as Windows' does, though not always at once), or a message says
    where it is: that message's text, or None when the help opened."""
    def readme_message():
        box = texts(MESSAGE)
        return box if box and any("説明書" in t for t in box[2]) else None

    where = harness.wait_for(lambda: len(opened()) > log_before or readme_message(), 30)
    assert where, "the help text was neither opened nor shown where it is"
    return None if where is True else answer_message(pid, shots / f"{name}-readme.png")


def second_run_setup(distribution, shots):
    assert run_installer(distribution, shots, "first")[1] == INSTALLED
    (SETTINGS / "追加問題.txt").write_bytes("自分の問題\r\n".encode("cp932"))
    (SETTINGS / "settei.ini").write_bytes(b"[Imi]\r\nHyoji=1\r\n")
    (WINDOWS / harness.SCR_NAME).write_bytes(b"an older saver")
    (DATA / "data.qda").write_bytes(b"older pictures")
    (WINDOWS / "VBMP3.dll").write_bytes(shipped("VBMP3.dll") + b"kept")


# name, what lies in the prefix before, the user idiom file and settei.ini expected afterwards
CASES = [
    ("fresh", lambda d, s: None, None, None),
    ("earlier-layout", lambda d, s: earlier_layout(), "前のインストールの問題\r\n".encode("cp932"),
     b"[Clock]\r\nVisible=1\r\n"),
    ("second-run", second_run_setup, "自分の問題\r\n".encode("cp932"), b"[Imi]\r\nHyoji=1\r\n"),
]


def start_installed_show(tmp_path, frames):
    """The installed saver started as Windows starts it, once it has drawn frames frames."""
    trace = tmp_path / "trace.txt"
    show = subprocess.Popen(["wine", r"C:\windows\くもよみセーバー.scr", "/s"], env=harness.wine_env(
        env({"KUMOYOMI_TRACE": harness.windows_path(trace)})), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        stdin=subprocess.DEVNULL)
    drawn = lambda: trace.exists() and trace.read_text(errors="replace").count(" frame") >= frames
    try:
        assert harness.wait_for(lambda: drawn() or show.poll() is not None, 90, 0.5), "no frames"
        assert show.poll() is None, "the show ended by itself"
    except BaseException:
        if show.poll() is None:
            show.kill()
        raise
    return show


@pytest.mark.parametrize("name,arrange,idioms,settei", CASES, ids=[c[0] for c in CASES])
def test_installs_and_the_installed_saver_runs(prefix, distribution, shots, tmp_path, name, arrange, idioms,
                                               settei):
    if name != "fresh":
        clear_installation()
    else:
        assert not (WINDOWS / harness.SCR_NAME).exists() and not SETTINGS.exists(), "prefix not fresh"
    arrange(distribution, shots)
    log_before = len(opened())

    found = []
    code, message = run_installer(distribution, shots, name, readme=found)
    assert message == INSTALLED
    assert code == 0
    readme = found[0]
    if readme is None:
        assert opened()[log_before:] == [harness.windows_path(distribution / "ReadMe.txt")]
    else:
        assert readme == README_ELSEWHERE and opened()[log_before:] == []

    # A 32-bit library is replaced; so is a 64-bit one that the first installation put there
    # and someone changed since (another program's stays: the native tests show it).
    check_installed()
    assert (SETTINGS / "追加問題.txt").read_bytes() == (idioms or shipped("KumoyomiSaverData/追加問題.txt"))
    assert ((SETTINGS / "settei.ini").read_bytes() if (SETTINGS / "settei.ini").exists() else None) == settei
    assert not (DATA / "追加問題.txt").exists() and not (DATA / "settei.ini").exists()

    # The installed saver, started as Windows starts it, draws the show from the installed data.
    show = start_installed_show(tmp_path, 40)
    try:
        shot = harness.screenshot(shots / f"{name}-show.png")
        colours = len(set(shot.getdata()))
        assert colours > 200, f"the screen has {colours} colours: no show drawn"
        harness.xdotool("key", "space")
        assert harness.wait_for(lambda: show.poll() is not None, 30), "the show did not end on a key"
    finally:
        if show.poll() is None:
            show.kill()


def test_a_distribution_without_the_saver_reports_failure(prefix, distribution, shots, tmp_path):
    clear_installation()
    partial = tmp_path / "部分"
    shutil.copytree(distribution, partial)
    (partial / harness.SCR_NAME).unlink()
    code, message = run_installer(partial, shots, "no-saver")
    assert message.startswith(FAILED + "\\n"), message
    assert harness.SCR_NAME in message and "（ファイルが見つかりません）" in message, message
    assert code == 0
    time.sleep(2)
    assert opened() == [], "the help text opens only after a successful install"
    assert not (WINDOWS / harness.SCR_NAME).exists()
    for name in DATA_FILES:
        assert (DATA / name).exists(), f"{name} is still copied"
    assert (SETTINGS / "追加問題.txt").exists()


def test_cancel_copies_nothing(prefix, distribution, shots):
    clear_installation()
    code, message = run_installer(distribution, shots, "cancel", button="キャンセル")
    assert code == 0
    assert not DATA.exists() and not SETTINGS.exists() and not (WINDOWS / harness.SCR_NAME).exists()
    assert opened() == []


def test_with_debians_fonts_alone_the_window_shows_its_texts_whole(prefix, distribution, shots, tmp_path):
    """Without the Windows face replacements, as in a new user's Wine, the proportional IPA face
    stands in for ＭＳ Ｐゴシック: the screenshot shows the label and the buttons whole."""
    clear_installation()
    key = r"HKCU\Software\Wine\Fonts\Replacements"
    saved = harness.windows_path(tmp_path / "replacements.reg")
    wine("reg", "export", key, saved, "/y")
    wine("reg", "delete", key, "/f")
    try:
        code, _ = run_installer(distribution, shots, "debian-fonts", button="キャンセル")
        assert code == 0
    finally:
        wine("reg", "import", saved)


def set_dpi(dpi):
    subprocess.run(["wineserver", "-k"], env=harness.wine_env(env()), check=False)
    wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
    subprocess.run(["wineserver", "-k"], env=harness.wine_env(env()), check=False)
    harness.ensure_wineserver(env())


def test_the_window_scales_with_the_display(prefix, distribution, shots):
    """At 144 DPI the window keeps its 96-DPI layout one and a half times as large."""
    clear_installation()
    set_dpi(144)
    try:
        code, _ = run_installer(distribution, shots, "dpi144", button="キャンセル", client=(506, 183))
        assert code == 0
    finally:
        set_dpi(96)


def test_the_installer_asks_for_administrator_rights():
    """Its manifest asks for elevation (which Wine grants silently), visual styles and
    per-monitor DPI awareness."""
    exe = (harness.DIST / SETUP).read_bytes()
    for needed in [b'level="requireAdministrator"', b"Microsoft.Windows.Common-Controls", b"PerMonitorV2"]:
        assert needed in exe, needed


def test_the_zip_holds_the_distribution_layout_and_the_installer():
    layout = {"くもよみセーバー.scr", "VBMP3.dll", "ReadMe.txt", SETUP, "KumoyomiSaverData/",
              "KumoyomiSaverData/hit.wav", "KumoyomiSaverData/seikai.wav", "KumoyomiSaverData/data.qda",
              "KumoyomiSaverData/data_large.qda", "KumoyomiSaverData/追加問題.txt"}
    with zipfile.ZipFile(ZIP) as z:
        names = {i.filename for i in z.infolist()}
        assert names == layout
        for info in z.infolist():
            if not info.is_dir():
                assert z.read(info) == (harness.DIST / info.filename).read_bytes(), info.filename
    on_disk = {str(p.relative_to(harness.DIST)).replace("\\", "/") + ("/" if p.is_dir() else "")
               for p in harness.DIST.rglob("*")}
    assert on_disk == layout
    # The texts a user opens: UTF-8 with a byte-order mark (Notepad reads it on any Windows
    # language) and CR LF line ends.
    for name in ["ReadMe.txt", "KumoyomiSaverData/追加問題.txt"]:
        data = (harness.DIST / name).read_bytes()
        assert data.startswith(b"\xef\xbb\xbf"), f"{name}: no byte-order mark"
        text = data.decode("utf-8-sig")
        assert "\n" not in text.replace("\r\n", ""), f"{name}: a line end other than CR LF"
    assert "再開時にログオン画面に戻る" in (harness.DIST / "ReadMe.txt").read_bytes().decode("utf-8-sig")


# Removal, silent runs, the installed-apps entry.

SETUP_COPY = DATA / SETUP
LOG = "KumoyomiSaverSetUp.log"


def temp_log():
    """The silent run's log in the prefix's %TEMP% (of the user the prefix runs as)."""
    found = list((PREFIX / "drive_c" / "users").glob(f"*/Temp/{LOG}")) + \
        list((PREFIX / "drive_c" / "windows" / "temp").glob(LOG))
    return found[0].read_text(encoding="utf-8-sig").splitlines() if found else None


def uninstall_entry():
    """The uninstall key's values as {name: text}, or None when there is none."""
    out = wine("reg", "query", UNINSTALL_KEY, check=False, encoding="cp932")  # reg writes the console's code page
    if out.returncode != 0:
        return None
    values = {}
    for line in out.stdout.splitlines():
        f = line.strip().split(None, 2)
        if len(f) >= 2 and f[1].startswith("REG_"):
            values[f[0]] = f[2] if len(f) > 2 else ""
    return values


def silent(*args, folder):
    return wine(folder / SETUP, *args, check=False).returncode


def pending_removals():
    """What waits for the next start of Windows (MOVEFILE_DELAY_UNTIL_REBOOT)."""
    return wine("reg", "query", r"HKLM\System\CurrentControlSet\Control\Session Manager", "/v",
                "PendingFileRenameOperations", check=False, encoding="cp932").stdout


def only_parked_left():
    """The data folder is gone, or holds only files moved aside while they ran, each waiting
    for the next start of Windows."""
    if not DATA.exists():
        return True
    pending = pending_removals()
    return all(p.name.endswith(".kumoyomi-removed") and p.name in pending for p in DATA.iterdir())


def installed_files():
    return {p for p in [WINDOWS / harness.SCR_NAME, WINDOWS / "VBMP3.dll", SETUP_COPY, *(DATA / n for n in DATA_FILES),
                        DATA / "ReadMe.txt", SETTINGS / "追加問題.txt", SETTINGS / "settei.ini"] if p.exists()}


def test_silent_install_registers_and_silent_removal_keeps_the_users_files(prefix, distribution):
    clear_installation()
    wine("reg", "delete", UNINSTALL_KEY, "/f", check=False)
    assert silent("/S", folder=distribution) == 0
    check_installed()
    assert temp_log() == []
    assert opened() == [], "a silent run opens nothing"
    entry = uninstall_entry()
    assert entry, "no entry in the installed-apps list"
    setup = r"C:\windows\KumoyomiSaverData\KumoyomiSaverSetUp.exe"
    assert entry["UninstallString"].lower() == f'"{setup}" /uninstall'.lower()
    assert entry["QuietUninstallString"].lower() == f'"{setup}" /uninstall /S'.lower()
    assert entry["DisplayName"] == "くもよみセーバー"
    assert entry["DisplayIcon"].lower() == r"c:\windows\くもよみセーバー.scr"
    assert entry["DisplayVersion"] == "1.0.0" and entry["Publisher"] == "MarlinBenchWorks"
    assert entry["NoModify"] == "0x1" and entry["NoRepair"] == "0x1" and entry["InstalledVBMP3"] == "0x1"
    assert entry["InstallLocation"].lower() == r"c:\windows\kumoyomisaverdata"
    size = sum(p.stat().st_size for p in installed_files())
    assert int(entry["EstimatedSize"], 16) == (size + 1023) // 1024
    assert SETUP_COPY.read_bytes() == shipped(SETUP)

    # A prepared configuration placed beforehand stays; removal keeps it too.
    (SETTINGS / "settei.ini").write_bytes(b"[Clock]\r\nVisible=1\r\n")
    wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "SCRNSAVE.EXE", "/d", r"C:\windows\くもよみセーバー.scr",
         "/f")
    assert wine(SETUP_COPY, "/uninstall", "/S", check=False).returncode == 0
    assert installed_files() == {SETTINGS / "追加問題.txt", SETTINGS / "settei.ini"}
    assert only_parked_left()  # the running uninstaller itself
    assert uninstall_entry() is None
    desktop = wine("reg", "query", r"HKCU\Control Panel\Desktop", "/v", "SCRNSAVE.EXE", check=False)
    assert desktop.returncode != 0, "Windows still points at the removed saver"
    assert temp_log() == []

    # Twice: quietly done. Then a reinstallation works and keeps the configuration.
    assert silent("/uninstall", "/S", folder=distribution) == 0
    assert silent("/S", folder=distribution) == 0
    check_installed()
    assert (SETTINGS / "settei.ini").read_bytes() == b"[Clock]\r\nVisible=1\r\n"
    assert uninstall_entry()


def test_silent_failures_have_exit_codes_and_log_lines(prefix, distribution, tmp_path):
    clear_installation()
    # An unknown switch: the usage, nothing changed.
    assert silent("/S", "/quiet", folder=distribution) == 1
    assert len(temp_log()) == 1 and temp_log()[0].startswith("[1] ")
    assert not DATA.exists() and not (WINDOWS / harness.SCR_NAME).exists()
    # No saver beside the installer.
    partial = tmp_path / "部分"
    shutil.copytree(distribution, partial)
    (partial / harness.SCR_NAME).unlink()
    assert silent("/S", folder=partial) == 5
    log = temp_log()
    assert len(log) == 1 and log[0].startswith("[5] ") and harness.SCR_NAME in log[0]


def remove_through_window(shots, name, tick):
    """Runs what Windows runs when the user presses アンインストール, answers the confirmation
    (ticking 「追加した四文字言葉と設定も削除する」 when tick) and the message; returns (exit code,
    message text)."""
    command = uninstall_entry()["UninstallString"]
    program, args = command.split('" ')
    with installer(["wine", program.strip('"'), *args.split()], shots, f"removal-{name}") as proc:
        box = harness.wait_for(lambda: texts(MESSAGE), 60)
        assert box, "no confirmation"
        assert "くもよみセーバーを削除しますか？" in box[2] and USER_FILES in box[2], box[2]
        top = [f for f in windows_of(box[0]) if f[9] == MESSAGE][0]
        assert top[10] == "くもよみセーバーの削除"
        if tick:
            assert wine(harness.WIN64 / "e2e_click.exe", "press", MESSAGE, USER_FILES, check=False).returncode == 0
        time.sleep(1)
        harness.screenshot(shots / f"removal-{name}-confirm.png")
        click(MESSAGE, "削除")
        message = answer_message(box[0], shots / f"removal-{name}-done.png")
        return proc.wait(timeout=60), message


@pytest.mark.parametrize("tick", [False, True], ids=["keep-own-files", "remove-own-files"])
def test_removal_from_the_installed_apps_entry(prefix, distribution, shots, tick):
    clear_installation()
    assert silent("/S", folder=distribution) == 0
    (SETTINGS / "追加問題.txt").write_bytes("花鳥風月\r\n".encode("cp932"))
    (SETTINGS / "settei.ini").write_bytes(b"[Imi]\r\nHyoji=1\r\n")
    code, message = remove_through_window(shots, "tick" if tick else "keep", tick)
    assert (code, message) == (0, REMOVED)
    left = {SETTINGS / "追加問題.txt", SETTINGS / "settei.ini"}
    assert installed_files() == (set() if tick else left)
    assert only_parked_left()
    assert c("MarlinBenchWorks").exists() != tick
    assert uninstall_entry() is None


def test_removal_while_the_show_runs(prefix, distribution, tmp_path):
    clear_installation()
    assert silent("/S", folder=distribution) == 0
    show = start_installed_show(tmp_path, 20)
    try:
        assert silent("/uninstall", "/S", folder=distribution) == 0
        assert temp_log() == []
        assert uninstall_entry() is None
        # The running saver was moved aside and waits for the next start of Windows.
        assert installed_files() == {SETTINGS / "追加問題.txt"}
        parked = WINDOWS / (harness.SCR_NAME + ".kumoyomi-removed")
        assert parked.exists()
        assert parked.name in pending_removals()
        # A reinstallation before that start is not undone by it.
        assert silent("/S", folder=distribution) == 0
        check_installed()
        assert f"{harness.SCR_NAME}\\0" not in pending_removals().replace("kumoyomi-removed", "")
    finally:
        harness.xdotool("key", "space")
        if not harness.wait_for(lambda: show.poll() is not None, 30):
            show.kill()


PLANTED = ["uxtheme", "bcrypt", "d3d9", "dsound", "winmm"]


def test_no_planted_library_is_loaded(prefix, distribution, shots, tmp_path):
    """Stand-ins for every library the programs load on demand lie beside the installer and the
    saver, and Wine is told to prefer such a library, as Windows does; the programs load none.
    Wine's own user32 loads uxtheme as every window program starts, before the program's first
    instruction and along the program's folder: a program that imports nothing of it (a test
    helper) shows that baseline, which is Wine's and not the programs'."""
    clear_installation()
    folder = tmp_path / "ダウンロード"
    shutil.copytree(distribution, folder)
    for name in PLANTED:
        shutil.copy(harness.WIN64 / "planted" / f"{name}.dll", folder)
    for helper in ["e2e_planted_probe.exe", "e2e_windows.exe"]:
        shutil.copy(harness.WIN64 / helper, folder)
    marker = tmp_path / "planted.txt"
    planted_env = env({"WINEDLLOVERRIDES": ",".join(PLANTED) + "=n,b",
                       "KUMOYOMI_PLANTED_LOG": harness.windows_path(marker)})

    def run(*args, wait=None):
        """The stand-ins the program loaded."""
        if marker.exists():
            marker.unlink()
        proc = subprocess.Popen(["wine", *map(str, args)], cwd=folder, env=harness.wine_env(planted_env),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        try:
            if wait:
                wait(proc)
            proc.wait(timeout=90)
        finally:
            if proc.poll() is None:
                proc.kill()
        lines = marker.read_text(encoding="utf-8").splitlines() if marker.exists() else []
        return {line.replace("\\", "/").rsplit("/", 1)[-1].lower().removesuffix(".dll") for line in lines}

    # The probe imports uxtheme by name: what a plant does to a program that lets it.
    assert "uxtheme" in run(folder / "e2e_planted_probe.exe"), "the stand-ins are not effective"
    baseline = run(folder / "e2e_windows.exe")
    assert baseline <= {"uxtheme"}, baseline

    def cancel_window(proc):
        assert harness.wait_for(lambda: texts(FORM), 60), "no installer window"
        time.sleep(1)
        harness.screenshot(shots / "planted-installer.png")
        click(FORM, "キャンセル")

    def close_dialog(proc):
        assert harness.wait_for(lambda: texts("TKumoyomiSaverSetteiForm"), 60), "no settings dialog"
        time.sleep(1)
        click("TKumoyomiSaverSetteiForm", "キャンセル")

    trace = tmp_path / "trace.txt"

    def show(proc):
        frames = lambda: trace.exists() and trace.read_text(errors="replace").count(" frame") >= 20
        assert harness.wait_for(lambda: frames() or proc.poll() is not None, 90, 0.5), "no frames"
        harness.xdotool("key", "space")

    loaded = {"installer": run(folder / SETUP, wait=cancel_window),
              "installer /S": run(folder / SETUP, "/S"),
              "settings dialog": run(folder / harness.SCR_NAME, "/c", wait=close_dialog)}
    planted_env["KUMOYOMI_TRACE"] = harness.windows_path(trace)
    loaded["show"] = run(folder / harness.SCR_NAME, "/s", wait=show)
    assert (WINDOWS / harness.SCR_NAME).exists(), "the silent installation did not run"
    assert trace.exists(), "the show did not run"
    print("Wine's baseline:", baseline, "loaded:", loaded)
    assert all(names <= baseline for names in loaded.values()), loaded


# What a standard user can do to the elevated installer, and what a new user trips over.

def fresh_machine():
    clear_installation()
    wine("reg", "delete", UNINSTALL_KEY, "/f", check=False)


def test_a_file_swapped_while_the_window_waits_is_refused(prefix, distribution, shots, tmp_path):
    fresh_machine()
    folder = tmp_path / "ダウンロード"
    shutil.copytree(distribution, folder)

    def swap():
        (folder / harness.SCR_NAME).write_bytes(b"MZ a user's program")
        # Windows lets a user rename a running program: the installer holds its own file.
        wine("cmd", "/c", "move", harness.windows_path(folder / SETUP), harness.windows_path(folder / "old.exe"),
             check=False)
        assert not (folder / "old.exe").exists(), "the running installer could be renamed"

    code, message = run_installer(folder, shots, "swapped-saver", before_click=swap)
    assert code == 0
    assert message.startswith(FAILED) and NOT_AS_BUILT + harness.windows_path(folder / harness.SCR_NAME) in message, \
        message
    assert installed_files() == set(), "something was installed"
    assert uninstall_entry() is None
    assert silent("/S", folder=folder) == 9
    log = temp_log()
    assert log[0].startswith("[9] ") and harness.SCR_NAME in log[0], log

    # The saver as shipped again: installed, and the uninstaller registered is this installer
    # itself, even when its path was swapped beneath Wine's own sharing rules meanwhile.
    (folder / harness.SCR_NAME).write_bytes(shipped(harness.SCR_NAME))

    def swap_installer():
        (folder / SETUP).rename(folder / "held.exe")
        (folder / SETUP).write_bytes(b"MZ a user's program")

    code, message = run_installer(folder, shots, "swapped-installer", before_click=swap_installer)
    assert code == 0
    # Wine names the image by the path it was started from, which now holds another file: the
    # file held is not the program's, and nothing is installed. (Windows names the image by its
    # file's current name: the file held is the program's, and it is the uninstaller copied.)
    assert "インストーラーが起動後に置き換えられました" in message, message
    assert installed_files() == set() and uninstall_entry() is None
    (folder / SETUP).unlink()
    (folder / "held.exe").rename(folder / SETUP)
    code, message = run_installer(folder, shots, "as-shipped")
    assert (code, message) == (0, INSTALLED)
    assert SETUP_COPY.read_bytes() == shipped(SETUP)


def test_no_link_in_the_settings_folder_leads_outside(prefix, distribution, tmp_path):
    """Symbolic links (what Wine can show of junctions) in place of the settings folder and of
    the idiom file: neither the installation nor the removal reaches what they point at."""
    other = tmp_path / "他のプログラム"
    other.mkdir()
    theirs = {"settei.ini": b"theirs", "追加問題.txt": b"their idioms", "追加問題.txt.kumoyomi-new": b"theirs too"}
    for name, data in theirs.items():
        (other / name).write_bytes(data)

    def untouched():
        return {p.name: p.read_bytes() for p in other.iterdir()} == theirs

    # The folder itself a link: the installation refuses before it copies anything.
    fresh_machine()
    c("MarlinBenchWorks").mkdir()
    SETTINGS.symlink_to(other, target_is_directory=True)
    assert silent("/S", folder=distribution) == 10
    log = temp_log()
    assert len(log) == 1 and log[0].startswith("[10] ") and "MarlinBenchWorks" in log[0], log
    assert untouched() and not (WINDOWS / harness.SCR_NAME).exists()

    # Re-pointed after an installation: the removal takes ours and leaves everything in it.
    SETTINGS.unlink()
    assert silent("/S", folder=distribution) == 0
    shutil.rmtree(SETTINGS)
    SETTINGS.symlink_to(other, target_is_directory=True)
    assert silent("/uninstall", "/S", folder=distribution) == 10
    assert untouched()
    assert not (WINDOWS / harness.SCR_NAME).exists() and uninstall_entry() is None
    SETTINGS.unlink()

    # A link in place of the idiom file is not written through.
    fresh_machine()
    SETTINGS.mkdir(parents=True)
    (SETTINGS / "追加問題.txt").symlink_to(other / "追加問題.txt")
    assert silent("/S", folder=distribution) == 4
    assert untouched() and (SETTINGS / "追加問題.txt").is_symlink()
    assert "追加問題.txt" in temp_log()[0] and "リンク" in temp_log()[0], temp_log()


def test_the_log_is_not_written_through_a_link(prefix, distribution, tmp_path):
    fresh_machine()
    assert silent("/S", "/quiet", folder=distribution) == 1  # makes the log and shows where it is
    log = [p for p in (PREFIX / "drive_c" / "users").glob(f"*/Temp/{LOG}")][0]
    victim = tmp_path / "victim.txt"
    victim.write_bytes(b"someone else's file")
    log.unlink()
    log.symlink_to(victim)
    try:
        assert silent("/S", "/quiet", folder=distribution) == 1
        assert victim.read_bytes() == b"someone else's file"
        assert log.is_symlink()
    finally:
        log.unlink()


def test_started_inside_the_zip_it_says_to_extract_it_first(prefix, distribution, shots, tmp_path):
    """Explorer runs a program opened inside a zip from a temporary folder holding it alone."""
    fresh_machine()
    inside = tmp_path / "Temp1_KumoyomiSaver.zip"
    inside.mkdir()
    shutil.copy(distribution / SETUP, inside)
    code, message = run_installer(inside, shots, "inside-zip")
    assert code == 0
    assert message == NOT_EXTRACTED
    assert not DATA.exists() and not c("MarlinBenchWorks").exists(), "something was created"
    assert silent("/S", folder=inside) == 11


def test_a_saver_in_use_says_to_close_the_settings_and_retries(prefix, distribution, shots):
    fresh_machine()
    assert silent("/S", folder=distribution) == 0
    (WINDOWS / harness.SCR_NAME).write_bytes(shipped(harness.SCR_NAME))
    # The settings dialog of the installed saver holds it, as the preview of Windows' screen
    # saver settings does.
    dialog = subprocess.Popen(["wine", r"C:\windows\くもよみセーバー.scr", "/c"], env=harness.wine_env(env()),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    try:
        assert harness.wait_for(lambda: texts("TKumoyomiSaverSetteiForm"), 60), "no settings dialog"

        def answer(pid):
            box = harness.wait_for(lambda: texts(MESSAGE), 60)
            assert box and box[0] == pid
            assert "再試行" in box[2] and "キャンセル" in box[2], box[2]
            text = [t for t in box[2] if t.startswith(FAILED)][0]
            time.sleep(1)
            harness.screenshot(shots / "in-use-message.png")
            click("TKumoyomiSaverSetteiForm", "キャンセル")
            assert dialog.wait(timeout=60) == 0
            click(MESSAGE, "再試行")
            return text, answer_message(pid, shots / "in-use-retried.png")

        code, (first, then) = run_installer(distribution, shots, "in-use", answer=answer)
    finally:
        if dialog.poll() is None:
            dialog.kill()
    assert code == 0
    assert IN_USE in first and harness.SCR_NAME + "（ほかのプログラムが使用中です）" in first, first
    assert then == INSTALLED
    check_installed()


def test_removal_after_a_killed_installation_leaves_nothing(prefix, distribution, tmp_path):
    """The installer killed while it reads the saver (a FIFO stands in for a share that holds the
    read), then removal: no temporary copy and none of our files is left."""
    fresh_machine()
    folder = tmp_path / "ダウンロード"
    shutil.copytree(distribution, folder)
    (folder / harness.SCR_NAME).unlink()
    os.mkfifo(folder / harness.SCR_NAME)
    writer = os.open(folder / harness.SCR_NAME, os.O_RDWR)  # a first part, then nothing
    os.write(writer, shipped(harness.SCR_NAME)[:4096])
    proc = subprocess.Popen(["wine", str(folder / SETUP), "/S"], env=harness.wine_env(env()),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    try:
        temporaries = lambda: sorted(p.name for p in [*DATA.glob("*.kumoyomi-new"), *WINDOWS.glob("*.kumoyomi-new"),
                                                       *SETTINGS.glob("*.kumoyomi-new")])
        assert harness.wait_for(lambda: len(temporaries()) >= 5, 60), temporaries()
        time.sleep(1)
    finally:
        proc.kill()
        proc.wait(timeout=30)
        os.close(writer)
    time.sleep(2)
    assert len(temporaries()) >= 5, "the installation was not cut short"
    # Our library landed as an earlier run was cut short, before the entry could say it was ours.
    (WINDOWS / "VBMP3.dll").write_bytes(shipped("VBMP3.dll"))
    assert silent("/uninstall", "/S", folder=distribution) == 0
    assert temporaries() == [] and installed_files() == set(), (temporaries(), installed_files())


def test_a_removal_with_the_users_files_leaves_a_link_and_what_it_points_at(prefix, distribution, shots, tmp_path):
    other = tmp_path / "他のプログラム"
    other.mkdir()
    (other / "大事.txt").write_bytes(b"theirs")
    fresh_machine()
    assert silent("/S", folder=distribution) == 0
    (SETTINGS / "追加問題.txt").unlink()
    (SETTINGS / "追加問題.txt").symlink_to(other / "大事.txt")
    code, message = remove_through_window(shots, "link", tick=True)
    assert code == 10
    assert message.startswith("くもよみセーバーの削除に失敗しました。") and "追加問題.txt" in message, message
    assert (other / "大事.txt").read_bytes() == b"theirs" and (SETTINGS / "追加問題.txt").is_symlink()
    assert not (WINDOWS / harness.SCR_NAME).exists() and uninstall_entry() is None
