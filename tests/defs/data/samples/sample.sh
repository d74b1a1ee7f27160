#!/bin/sh
# Backs up a folder into a dated archive and keeps the newest five.
set -eu

SOURCE=${1:-$HOME/documents}
TARGET="${BACKUP_DIR:-/var/backups}"
KEEP=5

log() {
    printf '%s %s\n' "$(date +%H:%M:%S)" "$*" >&2
}

if [ ! -d "$SOURCE" ]; then
    log "no such folder: $SOURCE"
    exit 1
fi

name="backup-$(date +%Y%m%d).tar.gz"
tar -czf "$TARGET/$name" -C "$SOURCE" . && log "wrote $name"

count=0
for f in $(ls -1t "$TARGET"/backup-*.tar.gz); do
    count=$((count + 1))
    if [ "$count" -gt "$KEEP" ]; then
        rm -f -- "$f"
    fi
done

case "$#" in
    0) log 'default source used' ;;
    *) log "source: $SOURCE, $# arguments" ;;
esac
echo "done, exit status $?"
echo 'C:\'
echo it\'s here
echo "after"
