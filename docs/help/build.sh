#!/usr/bin/env bash
# Rebuilds Finance.chm from the UTF-8 sources in src/ (pages are stored as GBK inside the help
# file, as its viewers expect). Needs chmcmd (Debian package fp-utils).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for f in "$here"/src/*; do
    iconv -f UTF-8 -t GB18030 "$f" > "$work/$(basename "$f")"
done
(cd "$work" && chmcmd Finance.hhp >/dev/null 2>&1)
cp "$work/Finance.chm" "$here/Finance.chm"
echo "wrote $here/Finance.chm"
