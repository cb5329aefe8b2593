"""What Windows shows of the shipped programs: the icon Explorer, the task bar and the
installed-apps entry (DisplayIcon names the installed saver) take from the saver and the
installer, and the version resource of all three, read back through Windows' own calls."""
import re

import pytest

import harness

VERSION = re.search(r'kDisplayVersion = u"([^"]+)"',
                    (harness.ROOT / "setup" / "setup_form.h").read_text(encoding="utf-8")).group(1)
PROGRAMS = [
    (harness.SCR_NAME, "くもよみセーバー（四字熟語クイズのスクリーンセーバー）", True),
    ("KumoyomiSaverSetUp.exe", "くもよみセーバーのインストーラー", True),
    ("VBMP3.dll", "くもよみセーバーの MP3 再生ライブラリ", False),
]


def resources(path):
    code, out = harness.run(harness.WIN64 / "e2e_windows.exe", "resources", harness.windows_path(path))
    assert code == 0, out
    icons, sizes, version = None, {}, {}
    for line in out.splitlines():
        f = line.split("\t")
        if f[0] == "icons":
            icons = int(f[1])
        elif f[0] == "icon":
            sizes[int(f[1])] = (int(f[2]), int(f[3]))
        elif f[0] == "version":
            version[f[1]] = f[2]
    return icons, sizes, version


@pytest.mark.parametrize("name,description,has_icon", PROGRAMS, ids=[p[0] for p in PROGRAMS])
def test_the_programs_carry_their_version_and_icon(name, description, has_icon):
    icons, sizes, version = resources(harness.DIST / name)
    assert version == {
        "Fixed": VERSION + ".0", "CompanyName": "MarlinBenchWorks", "FileDescription": description,
        "FileVersion": VERSION, "InternalName": name.rsplit(".", 1)[0], "LegalCopyright": "© 2026 MarlinBenchWorks",
        "OriginalFilename": name, "ProductName": "くもよみセーバー", "ProductVersion": VERSION,
    }
    if has_icon:
        # One icon, drawn at each size Windows asks for, up to the 256 pixels of large views.
        assert icons == 1
        assert sizes == {16: (16, 16), 32: (32, 32), 48: (48, 48), 256: (256, 256)}
    else:
        assert icons == 0


def test_the_icon_is_the_shows_own_art(shots):
    """The icon compiled in, saved for people to look at: the pool, the shark, a ball; opaque
    inside its round pool, see-through in the corners."""
    from PIL import Image

    ico = harness.WIN64 / "assets" / "generated" / "kumoyomi.ico"
    with Image.open(ico) as im:
        assert {s[0] for s in im.info["sizes"]} == {16, 20, 24, 32, 40, 48, 64, 128, 256}
        for size in (16, 32, 256):
            im.size = (size, size)
            picture = im.convert("RGBA")
            picture.save(shots / f"icon-{size}.png")
            px = picture.load()
            assert px[0, 0][3] == 0 and px[size - 1, size - 1][3] == 0, "corners not see-through"
            assert px[size // 2, size // 2][3] == 255
            assert len(set(picture.getdata())) > (20 if size == 16 else 100), "not a drawn picture"
