#!/usr/bin/env python3
"""gnome_thumbnail.py OUTDIR FILE...: thumbnails FILE... through GNOME's desktop thumbnail factory
at its normal size and saves each as OUTDIR/<name of FILE>.png. Exits 1 when one cannot be made."""
import os
import sys

import gi

gi.require_version("GnomeDesktop", "3.0")
from gi.repository import Gio, GnomeDesktop  # noqa: E402


def main():
    out_dir, paths = sys.argv[1], sys.argv[2:]
    factory = GnomeDesktop.DesktopThumbnailFactory.new(GnomeDesktop.DesktopThumbnailSize.NORMAL)
    failed = False
    for path in paths:
        gfile = Gio.File.new_for_path(path)
        mime = gfile.query_info("standard::content-type", Gio.FileQueryInfoFlags.NONE, None).get_content_type()
        uri = gfile.get_uri()
        try:
            pixbuf = factory.generate_thumbnail(uri, mime, None)
        except Exception as error:  # the factory reports a thumbnailer's failure as GLib.Error
            pixbuf = None
            print(f"{path} ({mime}): {error}", file=sys.stderr)
        if pixbuf is None:
            print(f"{path} ({mime}): no thumbnail", file=sys.stderr)
            failed = True
            continue
        pixbuf.savev(os.path.join(out_dir, os.path.basename(path) + ".png"), "png", [], [])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
