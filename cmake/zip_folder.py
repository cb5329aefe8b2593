#!/usr/bin/env python3
"""zip_folder.py ZIP FOLDER NAME...: zips the named files of FOLDER (names relative to it,
"/" separated) into ZIP. Non-ASCII names are stored in UTF-8 with the zip format's UTF-8 flag,
so that Windows' own zip folders show the Japanese names right."""
import sys
import zipfile
from pathlib import Path

zip_path, folder, names = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3:]
tmp = zip_path.with_suffix(".tmp")
with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    dirs = set()
    for name in sorted(names):
        parts = name.split("/")
        for i in range(1, len(parts)):
            d = "/".join(parts[:i]) + "/"
            if d not in dirs:
                dirs.add(d)
                z.write(folder / d, d)
        z.write(folder / name, name)  # zipfile sets the UTF-8 flag for non-ASCII names
tmp.replace(zip_path)
