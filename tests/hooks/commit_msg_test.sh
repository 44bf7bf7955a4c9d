#!/usr/bin/env bash
# The commit-msg hook against a table of messages: the subject is the first
# line that is not a comment, and it may be 72 characters long, no more.
#
#   commit_msg_test.sh HOOK
set -euo pipefail
hook="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Outside any repository the hook takes git's default comment character.
cd "$work"
export GIT_CONFIG_NOSYSTEM=1 HOME="$work"

# x N [C]: N times the character C (x when not given).
x() { local s="" i; for ((i = 0; i < $1; i++)); do s+="${2:-x}"; done; printf '%s' "$s"; }
# expected status | message
cases=(
  "0|$(x 72)"
  "1|$(x 73)"
  "0|$(x 72 é)"
  "1|$(x 73 é)"
  "0|# $(x 80)
Short subject

$(x 100)"
  "1|# a comment
$(x 73)"
  "0|"
)
failed=0
for c in "${cases[@]}"; do
  want="${c%%|*}"
  printf '%s\n' "${c#*|}" >"$work/message"
  got=0
  "$hook" "$work/message" 2>"$work/err" || got=$?
  if [ "$got" != "$want" ]; then
    echo "commit-msg test: status $got, not $want, for:" >&2
    cat "$work/message" >&2
    failed=1
  elif [ "$got" = 1 ] && ! grep -q "keep it to 72 or fewer" "$work/err"; then
    echo "commit-msg test: a refusal without its reason: $(cat "$work/err")" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "commit-msg test: every case as expected"
exit "$failed"
