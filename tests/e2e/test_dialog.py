"""The settings dialog ("/c") under Wine, driven with window messages by e2e_dialog.exe: what
a user's clicks, typing and answers to the system's dialogs leave in settei.ini (read back
with the project's own reader), and how the dialog looks at 96 and 144 DPI."""
import shutil
import subprocess
import time
from dataclasses import dataclass

import pytest

import harness

FORM = "TKumoyomiSaverSetteiForm"
HELPER = harness.WIN64 / "e2e_dialog.exe"
SETTINGS = harness.SETTINGS_DIR
INI = SETTINGS / "settei.ini"


native_tool = harness.native_tool


def stored(path=INI, column=3):
    """What settei.ini holds, through `kumoyomi settings`: {"Section/Key": raw text or None}
    (column 5: what the show goes by, through its own reader)."""
    out = subprocess.run([str(native_tool()), "settings", str(path)], check=True, capture_output=True,
                         text=True).stdout
    values = {}
    for line in out.splitlines():
        f = line.split("\t")
        if len(f) == 6:
            v = f[column]
            values[f"{f[0]}/{f[1]}"] = None if v == "-" else v[1:-1] if v.startswith('"') else v
    return values


def verify_password(word):
    """Whether the registered password is word (as the show would check it with Use on)."""
    copy = INI.with_name("verify.ini")
    raw = INI.read_bytes()
    copy.write_bytes(raw.replace(b"[PassWord]\r\n", b"[PassWord]\r\nUse=1\r\n", 1))
    try:
        return subprocess.run([str(native_tool()), "password", "verify", str(copy), word],
                              capture_output=True).returncode == 0
    finally:
        copy.unlink()


@dataclass
class Control:
    cls: str
    visible: bool
    enabled: bool
    checked: bool
    x: int
    y: int
    w: int
    h: int
    text: str


def helper(*args, timeout=90):
    code, out = harness.run(HELPER, *args, timeout=timeout)
    assert code == 0, f"e2e_dialog {' '.join(map(str, args))}: exit {code}\n{out}"
    return out


def state():
    controls, client = {}, None
    for line in helper("state").splitlines():
        f = line.split("\t")
        if f[0] == "client":
            client = tuple(int(v) for v in f[1:5])
        elif len(f) >= 10:
            controls[f[0]] = Control(f[1], f[2] == "1", f[3] == "1", f[4] == "1", *map(int, f[5:9]), "\t".join(f[9:]))
    return client, controls


def message():
    lines = dict(l.split("\t", 1) for l in helper("message").splitlines() if "\t" in l)
    return lines.get("text", "").replace("\\r", "\r").replace("\\n", "\n")


@pytest.fixture(autouse=True)
def settings_folder():
    """Each test starts on a machine without the settings folder, unless it writes one; what
    was there before is put back afterwards."""
    saved = SETTINGS.with_name(SETTINGS.name + ".saved-by-dialog-test")
    if saved.exists():
        shutil.rmtree(saved)
    had = SETTINGS.exists()
    if had:
        SETTINGS.rename(saved)
    yield SETTINGS
    if SETTINGS.is_dir():
        shutil.rmtree(SETTINGS)
    elif SETTINGS.exists():
        SETTINGS.unlink()
    if had:
        saved.rename(SETTINGS)


def write_ini(text):
    SETTINGS.mkdir(parents=True, exist_ok=True)
    INI.write_bytes(text.replace("\n", "\r\n").encode("cp932"))


@pytest.fixture
def dialog(programs, saver):
    """Opens the dialog with "/c" and waits for it; gives the program."""

    def open_dialog(*switch):
        p = programs(saver, *(switch or ("/c",)))
        state()  # waits for the dialog
        # The radio group acts only after its first half second.
        time.sleep(1)
        return p

    return open_dialog


def close_with(p, button):
    helper("click", button)
    assert p.wait(30) == 0, f"{button} did not close the dialog"


def test_fresh_machine_ok_creates_the_folder_with_the_dialogs_defaults(dialog):
    assert not SETTINGS.exists()
    p = dialog()
    _, c = state()
    assert c["RGBGM.0"].checked and not c["RGBGM.1"].checked and not c["RGBGM.2"].checked
    assert not c["BtnNameHenko"].enabled and not c["BtnFoldaHenko"].enabled
    assert not c["CheckBoxSecond"].enabled
    assert not c["EditPassWord"].visible and not c["BtnPassWord"].visible and not c["LblPassWord"].visible
    assert not c["LblKakunin"].visible
    close_with(p, "BtnOK")
    assert stored() == {
        "Font/Name": "ＭＳ Ｐゴシック", "BGM/Settei": "0", "BGM/MusicName": "", "BGM/MusicFolda": "",
        "Imi/Hyoji": "0", "Clock/Visible": "0", "Clock/SecondVisible": "0", "Gamen/Kirikae": "0",
        "PassWord/Use": "0", "PassWord/ChrCount": None, "PassWord/Iterations": None,
    }


# A stored file, what the controls show, and what OK then writes.
LOADED = [
    ("Settei 5", "[BGM]\nSettei=5\nMusicFolda=C:\\\n",
     {"RGBGM.2": "checked", "BtnFoldaHenko": "enabled", "BtnNameHenko": "disabled"},
     {"BGM/Settei": "2", "BGM/MusicFolda": "C:\\"}),
    ("Settei -3", "[BGM]\nSettei=-3\n",
     {"RGBGM.0": "unchecked", "RGBGM.1": "unchecked", "RGBGM.2": "unchecked", "BtnNameHenko": "disabled"},
     {"BGM/Settei": "-1"}),
    ("six-character password", "[Clock]\nVisible=1\nSecondVisible=1\n[PassWord]\nUse=1\nChrCount=6\nSalt=00\nHash=00\n",
     {"CheckBoxPassWord": "checked", "EditPassWord": "visible", "BtnPassWord": "disabled", "LblPassWord": "visible",
      "CheckBoxClock": "checked", "CheckBoxSecond": "checked"},
     {"PassWord/Use": "1", "PassWord/ChrCount": "6", "Clock/Visible": "1", "Clock/SecondVisible": "1"}),
    ("the switch to 640x480", "[Gamen]\nKirikae=1\n", {"CheckBoxKirikae": "checked"}, {"Gamen/Kirikae": "1"}),
]


@pytest.mark.parametrize("name,ini,shown,written", LOADED, ids=[c[0] for c in LOADED])
def test_stored_settings_load_into_the_controls(dialog, name, ini, shown, written):
    write_ini(ini)
    p = dialog()
    _, c = state()
    for control, expected in shown.items():
        ctl = c[control]
        got = {"checked": ctl.checked, "unchecked": not ctl.checked, "enabled": ctl.enabled,
               "disabled": not ctl.enabled, "visible": ctl.visible}[expected]
        assert got, f"{control} should be {expected}: {ctl}"
    if "ChrCount=6" in ini:
        assert harness.wait_for(lambda: state()[1]["EditPassWord"].text == "******", 10, 0.2), \
            "the field holds six stars (masked)"
    close_with(p, "BtnOK")
    s = stored()
    for key, value in written.items():
        assert s[key] == value, key


def choose_song(song):
    """Makes a small MIDI file at song and chooses it through 曲を指定する and the file dialog."""
    song.parent.mkdir()
    song.write_bytes(b"MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0")
    helper("click", "RGBGM.1")
    helper("open-file", harness.windows_path(song))


def test_choosing_a_music_file(dialog, tmp_path):
    song = tmp_path / "曲" / "song.mid"
    p = dialog()
    choose_song(song)
    _, c = state()
    assert c["RGBGM.1"].checked and c["BtnNameHenko"].enabled
    expected = harness.windows_path(song)
    assert c["LblMusicName"].text == (expected if len(expected) <= 25 else expected[:5] + "..." + expected[-17:])
    close_with(p, "BtnOK")
    s = stored()
    assert (s["BGM/Settei"], s["BGM/MusicName"]) == ("1", expected)


def test_a_music_file_outside_shift_jis_is_kept(dialog, tmp_path):
    """A path that code page 932 cannot hold turns settei.ini into UTF-8, every other value kept,
    and the show's reader finds the file; 登録 afterwards keeps it."""
    write_ini("; 手で書いた行\n[Font]\nName=ＭＳ 明朝\n[Clock]\nVisible=1\n")
    song = tmp_path / "Café Müller 😀" / "chanson.mid"
    p = dialog()
    choose_song(song)
    close_with(p, "BtnOK")
    raw = INI.read_bytes()
    assert raw.startswith(b"\xef\xbb\xbf") and "; 手で書いた行\r\n".encode() in raw
    s = stored()
    assert (s["BGM/Settei"], s["BGM/MusicName"]) == ("1", harness.windows_path(song))
    assert (s["Font/Name"], s["Clock/Visible"]) == ("ＭＳ 明朝", "1")
    assert stored(column=5)["BGM/MusicName"] == harness.windows_path(song), "the show finds the file"
    p = dialog()
    helper("click", "CheckBoxPassWord")
    helper("type", "kumo7")
    helper("click", "BtnPassWord")
    assert harness.wait_for(lambda: stored()["PassWord/ChrCount"] == "5", 15), "登録 did not store"
    close_with(p, "BtnCancel")
    assert stored(column=5)["BGM/MusicName"] == harness.windows_path(song)
    assert verify_password("kumo7")


@pytest.fixture
def music_root():
    """A folder on Wine's C: drive (the folder browser does not reach into Z:)."""
    base = harness.prefix_path(r"C:\kumoyomi-e2e")
    root = base / "music"
    if base.exists():
        shutil.rmtree(base)
    root.mkdir(parents=True)
    yield root
    shutil.rmtree(base)


# Folder trees, and whether the dialog takes the folder; "name -> target" is a symbolic link
# (a loop back to a parent never ends the search by itself).
FOLDERS = [
    ("mp3 four levels down", ["a/b/c/d/tune.mp3", "a/notes.txt"], True),
    ("only SONG.MID", ["SONG.MID", "sub/readme.txt"], False),
    ("links back to the folder, no music", ["a -> .", "b -> .", "sub/up -> ..", "sub/readme.txt"], False),
    ("links back to the folder before the music", ["a -> .", "b -> .", "z/tune.mp3"], True),
]


def red_title_pixels(shot, client):
    """Pixels of the BGM group's title drawn in its red (grey while the group is disabled)."""
    ox, oy = client[2], client[3]
    px = shot.load()
    return sum(1 for x in range(ox + 18, ox + 80) for y in range(oy + 52, oy + 80)
               if px[x, y][0] > 150 and px[x, y][1] < 90 and px[x, y][2] < 90)


@pytest.mark.parametrize("name,files,accepted", FOLDERS, ids=[c[0] for c in FOLDERS])
def test_choosing_a_music_folder(dialog, music_root, shots, name, files, accepted):
    root = music_root
    for f in files:
        name, _, target = f.partition(" -> ")
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        if target:
            (root / name).symlink_to(target, target_is_directory=True)
        else:
            (root / name).write_bytes(b"\0" * 16)
    p = dialog()
    helper("click", "RGBGM.2")
    helper("browse", "C:\\kumoyomi-e2e\\music")
    if not accepted:
        assert message() == ("選択したフォルダには音楽ファイルがありません。\r「変更」ボタンをクリックして\r"
                             "他のフォルダを選んでください。")
    # The search runs after the browser has closed; the dialog is busy until it ends.
    assert harness.wait_for(lambda: not state()[1]["LblKakunin"].visible, 30), "the search did not end"
    client, c = state()
    assert c["BtnOK"].enabled and c["RGBGM.2"].checked and c["BtnFoldaHenko"].enabled
    # The group's title, painted by the dialog itself, is red again, not left grey.
    time.sleep(0.5)
    assert red_title_pixels(harness.screenshot(shots / "after-browse.png"), client) > 20
    close_with(p, "BtnOK")
    s = stored()
    if accepted:
        assert (s["BGM/Settei"], s["BGM/MusicFolda"]) == ("2", "C:\\kumoyomi-e2e\\music")
    else:
        assert (s["BGM/Settei"], s["BGM/MusicFolda"]) == ("0", "")


def test_enter_is_ok_and_the_font_dialog_offers_only_the_face_and_its_style(dialog, shots):
    p = dialog()
    helper("click", "CheckBoxClock")
    time.sleep(1)
    harness.screenshot(shots / "dialog-ok-is-default.png")
    # The font dialog: no size, colour, script, strikeout or underline, which the show ignores.
    helper("click", "BtnFont")
    listed = [l.split("\t", 1) for l in helper("font-dialog", "-").splitlines() if "\t" in l]
    assert [v for k, v in listed if k == "offers"] == ["style"], listed
    # Enter, wherever the focus is (a button other than OK has it at first), is OK.
    harness.xdotool("key", "Return")
    assert p.wait(30) == 0, "Enter did not close the dialog"
    assert stored()["Clock/Visible"] == "1"


@pytest.mark.parametrize("which", ["open-file", "browse", "dialog"])
def test_cancelling_each_dialog(dialog, which):
    write_ini("[Imi]\nHyoji=1\n")
    before = INI.read_bytes()
    p = dialog()
    if which == "dialog":
        helper("click", "CheckBoxClock")
        close_with(p, "BtnCancel")
        assert INI.read_bytes() == before, "Cancel writes nothing"
        return
    helper("click", "RGBGM.1" if which == "open-file" else "RGBGM.2")
    helper(which, "-")
    _, c = state()
    # A cancelled file dialog puts the choice back to none; a cancelled browser keeps it.
    assert c["RGBGM.0"].checked == (which == "open-file")
    assert c["RGBGM.2"].checked == (which == "browse")
    assert not c["BtnNameHenko"].enabled
    close_with(p, "BtnOK")
    assert stored()["BGM/Settei"] == "0"


def test_registering_a_password_then_cancel(dialog):
    write_ini("[PassWord]\nUse=0\n")
    p = dialog()
    helper("click", "CheckBoxPassWord")
    _, c = state()
    assert c["EditPassWord"].visible and not c["BtnPassWord"].enabled
    helper("type", "kumo7")
    _, c = state()
    assert c["BtnPassWord"].enabled
    helper("click", "BtnPassWord")
    assert harness.wait_for(lambda: stored()["PassWord/ChrCount"] == "5", 15), "登録 did not store at once"
    _, c = state()
    assert not c["BtnPassWord"].enabled
    assert harness.wait_for(lambda: state()[1]["EditPassWord"].text == "*****", 10, 0.2), \
        "the typed password is replaced by stars"
    close_with(p, "BtnCancel")
    assert stored()["PassWord/Use"] == "0"
    assert verify_password("kumo7") and not verify_password("kumo8")


def test_a_stored_password_is_replaced_by_the_first_key_and_registering_says_so(dialog, shots):
    write_ini("[PassWord]\nUse=1\nChrCount=6\nSalt=00\nHash=00\n")
    p = dialog()
    _, c = state()
    # (The label's two lines come back as its first line: the state is read line by line.)
    assert c["EditPassWord"].visible and c["LblPassWord"].text == "パスワード"
    # Typed into the field that shows the stored stars: the stars go with the first key.
    helper("type", "kumo7")
    _, c = state()
    assert c["BtnPassWord"].enabled, "登録 stays grey: the typed text went after the stars"
    helper("click", "BtnPassWord")
    assert harness.wait_for(lambda: stored()["PassWord/ChrCount"] == "5", 15), "登録 did not store"
    _, c = state()
    assert c["LblPassWord"].text == "登録しました" and not c["BtnPassWord"].enabled
    harness.screenshot(shots / "registered.png")
    helper("type", "x")
    _, c = state()
    assert c["LblPassWord"].text == "パスワード"
    close_with(p, "BtnCancel")
    assert verify_password("kumo7")


def hold(programs, path, ms, tmp_path):
    """Another program holding path open without sharing for ms milliseconds; returns once it
    holds the file."""
    marker = tmp_path / "held"
    holder = programs(HELPER, "hold", harness.windows_path(path), str(ms), harness.windows_path(marker))
    assert harness.wait_for(marker.exists, 30, 0.1), "the helper did not get hold of the file"
    return holder


def test_a_settings_file_held_by_another_program_is_said_and_nothing_is_written(programs, saver, tmp_path):
    write_ini("[Font]\nName=ＭＳ 明朝\n[Clock]\nVisible=1\n[PassWord]\nUse=1\nChrCount=5\nSalt=00\nHash=00\n")
    before = INI.read_bytes()
    holder = hold(programs, INI, 20000, tmp_path)
    p = programs(saver, "/c")
    assert message() == ("設定ファイル C:\\MarlinBenchWorks\\KumoyomiSaverData\\settei.ini を読めません。\r"
                         "ほかのプログラムが使っている可能性があります。\r"
                         "設定は変更していません。しばらくしてから、もう一度開いてください。")
    assert p.wait(30) == 0, "the dialog closes after saying so"
    holder.kill()
    assert INI.read_bytes() == before, "nothing was written"


def test_password_box_and_ok_without_registering(dialog):
    p = dialog()
    helper("click", "CheckBoxPassWord")
    helper("type", "abc")
    close_with(p, "BtnOK")
    s = stored()
    assert (s["PassWord/Use"], s["PassWord/ChrCount"]) == ("0", None)


def test_a_refused_write_shows_the_error_and_the_dialog_stays(dialog):
    # A file where the settings folder should be: neither the folder nor settei.ini can be made.
    SETTINGS.parent.mkdir(parents=True, exist_ok=True)
    SETTINGS.write_bytes(b"")
    p = dialog()
    helper("click", "BtnOK")
    assert message() == r"C:\MarlinBenchWorks\KumoyomiSaverData\settei.ini に書き込めません"
    assert p.running() and state()[0]
    close_with(p, "BtnCancel")


@pytest.fixture
def wine_dpi():
    """Runs Wine at a DPI set through its registry (taken when Wine starts); 96 afterwards.
    On a display of its own that holds the dialog at 144 DPI (846x614 and more)."""

    def use(pixels):
        subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                        "REG_DWORD", "/d", str(pixels), "/f"], env=harness.wine_env(), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, check=True, timeout=120)
        harness.stop_wine()
        subprocess.run(["wineserver", "-w"], env=harness.wine_env(), check=False, timeout=120)
        harness.ensure_wineserver()

    with harness.own_display("-screen", "0", "1024x768x24"):
        yield use
        use(96)


def colour_near(img, box, rgb, tolerance=60):
    """How many pixels of box (x, y, w, h in screen pixels) are close to rgb."""
    x, y, w, h = box
    n = 0
    for px in img.crop((x, y, x + w, y + h)).getdata():
        if sum(abs(a - b) for a, b in zip(px, rgb)) <= tolerance:
            n += 1
    return n


GREEN, RED, BLUE, PURPLE = (0, 128, 0), (255, 0, 0), (0, 0, 255), (128, 0, 128)


@pytest.mark.parametrize("pixels,client", [(96, (564, 441)), (144, (846, 662))])
def test_dialog_at_96_and_144_dpi(dialog, shots, wine_dpi, pixels, client):
    write_ini("[BGM]\nSettei=1\nMusicName=C:\\曲\\song.mid\n[Clock]\nVisible=1\n"
              "[PassWord]\nUse=1\nChrCount=6\nSalt=00\nHash=00\n")
    wine_dpi(pixels)
    p = dialog()
    size_and_origin, c = state()
    assert size_and_origin[:2] == client
    scale = pixels / 96
    # Controls at their designed places, scaled.
    for name, (x, y, w, h) in {"BtnAddWord": (24, 8, 161, 33), "BtnOK": (24, 376, 81, 33),
                               "EditPassWord": (296, 319, 185, 23), "Image1": (256, 368, 281, 41),
                               "CheckBoxKirikae": (16, 280, 329, 25),
                               "CheckBoxPassWord": (16, 312, 177, 25), "BtnNameHenko": (523, 105, 33, 25)}.items():
        got = c[name]
        assert (got.x, got.y, got.w, got.h) == tuple(int(v * scale + 0.5) for v in (x, y, w, h)), name
    time.sleep(1)
    img = harness.screenshot(shots / f"dialog-{pixels}dpi.png")
    ox, oy = size_and_origin[2:]

    def box(name):
        ctl = c[name]
        return (ox + ctl.x, oy + ctl.y, ctl.w, ctl.h)

    # Each caption drawn in its colour, with enough pixels for the text to be there.
    for name, rgb in [("BtnAddWord", GREEN), ("BtnFont", GREEN), ("BtnHelp", GREEN), ("BtnOK", BLUE),
                      ("BtnCancel", BLUE), ("BtnNameHenko", PURPLE), ("CheckBoxImi", GREEN),
                      ("CheckBoxClock", GREEN), ("CheckBoxSecond", GREEN), ("CheckBoxKirikae", GREEN),
                      ("CheckBoxPassWord", GREEN),
                      ("LblPassWord", RED), ("LblURL", GREEN), ("RGBGM.0", RED), ("RGBGM.1", RED),
                      ("RGBGM.2", RED)]:
        assert colour_near(img, box(name), rgb) >= 10 * scale * scale, f"{name}: caption not in its colour"
    # The group's title "BGM" on its frame.
    title = (ox + round(16 * scale), oy + round(56 * scale), round(60 * scale), round(22 * scale))
    assert colour_near(img, title, RED) >= 10 * scale * scale
    close_with(p, "BtnCancel")


def test_what_the_dialog_sets_the_show_does(dialog, programs, saver, shots, tmp_path):
    p = dialog()
    helper("click", "CheckBoxClock")
    helper("click", "CheckBoxSecond")
    helper("click", "CheckBoxPassWord")
    helper("type", "kumo7")
    helper("click", "BtnPassWord")
    helper("click", "CheckBoxKirikae")
    close_with(p, "BtnOK")
    s = stored()
    assert (s["Clock/Visible"], s["Clock/SecondVisible"], s["PassWord/Use"]) == ("1", "1", "1")
    assert s["Gamen/Kirikae"] == "1"

    trace = tmp_path / "trace.txt"

    def events(name):
        text = trace.read_text(encoding="utf-8") if trace.exists() else ""
        return [line.split(" ", 2)[2] if line.count(" ") >= 2 else "" for line in text.splitlines()
                if line.split(" ")[1:2] == [name]]

    show = programs(saver, "/s", env={"KUMOYOMI_TRACE": harness.windows_path(trace)})
    assert harness.wait_for(lambda: harness.find_window("TKumoyomiSaverForm"), 40), "no show"
    # The clock is on from the start, with its second hand: the hands are redrawn every tick.
    assert harness.wait_for(lambda: len(events("hands")) >= 3, 30, 0.2), "the clock's hands were not drawn"
    assert events("clock") == ["on"]
    # The switch ticked, on a display that offers 640x480.
    assert events("display") == ["full-screen 640x480"]
    seconds = {h.split(":")[2] for h in events("hands")}
    assert len(seconds) >= 2, "the second hand did not move"
    img = harness.screenshot(shots / "show-with-clock.png")
    # The show must still run after keys and a mouse move that end a show without a password,
    # and end on the password.
    # Keys and a mouse move that end a show without a password.
    harness.xdotool("key", "space")
    harness.xdotool("key", "Escape")
    harness.xdotool("mousemove", 20, 20)
    harness.xdotool("mousemove", 600, 400)
    time.sleep(3)
    assert show.running(), "the show ended without its password"
    # Space and Escape were typed characters: nothing matches until Delete starts the typing over.
    harness.xdotool("type", "kumo7")
    time.sleep(2)
    assert show.running(), "the password matched after other characters"
    harness.xdotool("key", "Delete")
    harness.xdotool("type", "kumo7")
    assert show.wait(20) == 0
    assert events("close") == ["password"]
    # The clock the dialog turned on, on the screen: its dial marks over the background.
    from PIL import Image
    from test_show import BACKGROUND, marks_shown

    assert marks_shown(img, Image.open(BACKGROUND).convert("RGB")) >= 56, "no clock in show-with-clock.png"


@pytest.fixture
def only_debians_fonts(tmp_path):
    """The prefix as a new user's Wine has it: Debian's IPA faces under their own names, without
    the replacements that give this prefix the Windows faces; they are put back afterwards."""
    key = r"HKCU\Software\Wine\Fonts\Replacements"
    saved = tmp_path / "replacements.reg"

    def reg(*args):
        # No pipes: a Wine service started on the way would hold them open.
        subprocess.run(["wine", "reg", *args], env=harness.wine_env(), check=True, timeout=120,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    reg("export", key, harness.windows_path(saved), "/y")
    reg("delete", key, "/f")
    yield
    reg("import", harness.windows_path(saved))


def test_with_debians_fonts_the_faces_are_proportional_and_none_lies_on_its_side(dialog, programs, saver, shots,
                                                                               tmp_path, only_debians_fonts):
    # A vertical face stored earlier counts as missing, in the show and in the dialog.
    write_ini("[Font]\nName=@IPAゴシック\n[Imi]\nHyoji=1\n[Clock]\nVisible=0\n")
    trace = tmp_path / "trace.txt"
    show = programs(saver, "/s", env={"KUMOYOMI_TRACE": harness.windows_path(trace), "KUMOYOMI_SEED": "19"})
    assert harness.wait_for(lambda: trace.exists() and " complete " in trace.read_text(encoding="utf-8"), 150, 0.5), \
        "no idiom completed"
    time.sleep(0.5)
    harness.screenshot(shots / "show-ipa.png")
    faces = [l.split(" ", 2)[2] for l in trace.read_text(encoding="utf-8").splitlines() if l.split(" ")[1:2] == ["face"]]
    assert faces == ["IPA Pゴシック"], "not the proportional stand-in"
    harness.xdotool("key", "a")
    assert show.wait(20) == 0

    p = dialog()

    def look(name):
        _, c = state()
        time.sleep(1)
        harness.screenshot(shots / f"{name}.png")
        return c

    assert look("dialog-ipa")["LblFont"].text == "ＭＳ Ｐゴシック"
    # The font dialog lists no vertical face and starts on the proportional stand-in.
    helper("click", "BtnFont")
    listed = [l.split("\t", 1) for l in helper("font-dialog", "ok").splitlines() if "\t" in l]
    names = [v for k, v in listed if k == "face"]
    assert "IPA Pゴシック" in names and "IPAゴシック" in names, names
    assert not [n for n in names if n.startswith("@")], names
    assert dict(listed)["selected"] == "IPA Pゴシック"
    assert look("dialog-ipa-chosen")["LblFont"].text == "IPA Pゴシック"
    close_with(p, "BtnOK")
    assert stored()["Font/Name"] == "IPA Pゴシック"


def test_a_music_folder_that_never_answers_leaves_the_dialog_answering(dialog, shots):
    """The chosen folder holds a subfolder whose listing never answers (a share asleep): the
    dialog keeps answering and shows that it searches; キャンセル stops the search and keeps the
    folder as it was; the dialog then closes and the program ends without waiting for it."""
    from hanging_share import mounted_hanging_share, only_a_read_left, thread_states

    base = harness.prefix_path(r"C:\kumoyomi-e2e-share")
    with mounted_hanging_share(base) as share:
        p = dialog()
        helper("click", "RGBGM.2")
        helper("browse", "C:\\kumoyomi-e2e-share\\folder")
        time.sleep(2)  # the search has reached folder\deep, whose listing never answers
        client, c = state()  # answered: the dialog's thread is free
        assert c["LblKakunin"].visible, "the dialog does not show that it searches"
        assert c["BtnCancel"].enabled and not c["BtnOK"].enabled
        harness.screenshot(shots / "searching.png")
        helper("click", "BtnCancel")
        assert harness.wait_for(lambda: not state()[1]["LblKakunin"].visible, 10), "the search did not stop"
        client, c = state()
        assert c["BtnOK"].enabled and c["RGBGM.2"].checked
        assert c["LblMusicFolda"].text == "", "a stopped search took the folder"
        helper("click", "BtnCancel")
        assert harness.wait_for(lambda: only_a_read_left(p.proc.pid), 30, 0.2), thread_states(p.proc.pid)
        share.kill()
        assert p.wait(10) == 0
