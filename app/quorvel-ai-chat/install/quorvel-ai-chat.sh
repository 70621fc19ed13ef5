#!/bin/sh
# Starts the installed version that "current" names in
# <prefix>/lib/quorvel-ai-chat. After an update, "previous" names the
# version it replaced until the new one has opened its window once; should
# the new one end with a failure before that, "current" is switched back,
# the new version removed and the previous one started instead.
self=$(readlink -f -- "$0") || exit 127
root=$(dirname -- "$(dirname -- "$self")")/lib/quorvel-ai-chat
program=quorvel-ai-chat
if [ ! -L "$root/previous" ]; then
  exec "$root/current/$program" "$@"
fi
"$root/current/$program" "$@"
status=$?
[ "$status" -eq 0 ] && exit 0
previous=$(readlink -- "$root/previous") || exit "$status"
failed=$(readlink -- "$root/current") || exit "$status"
for name in "$previous" "$failed"; do
  case "$name" in "" | */* | . | ..) exit "$status" ;; esac
done
[ -x "$root/$previous/$program" ] || exit "$status"
echo "quorvel-ai-chat: version $failed ended with status $status before its first start; going back to $previous" >&2
ln -sfn -- "$previous" "$root/current.new" && mv -fT -- "$root/current.new" "$root/current" || exit "$status"
rm -f -- "$root/previous"
[ "$failed" = "$previous" ] || rm -rf -- "${root:?}/$failed"
exec "$root/current/$program" "$@"
