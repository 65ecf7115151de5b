#!/bin/sh
# The headless tour, run in a home whose keychain already holds another copy's session:
# the tour must leave that token as it found it. Usage: headless-tour.sh TOLVANE PICTURE_DIR
set -eu
app=$1
pictures=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
keychain=$home/.local/share/tolvane-keychain/keychain.json
mkdir -p "$(dirname "$keychain")"
before='{"Tolvane_Orvex":{"ROVAVUZ_ACCESSTOKEN":"b3V0c2lkZS10b2tlbg=="}}'
printf '%s' "$before" > "$keychain"
HOME=$home "$app" --tour "$pictures"
if [ "$(cat "$keychain" 2>/dev/null)" != "$before" ]; then
  echo "the tour changed the keychain of the home it ran in" >&2
  exit 1
fi
