# Sourced by the scripts that run Windows programs: a quiet Wine with a prefix of its own,
# created once, and a server kept running between the many short test processes (the caller
# ends it with `wineserver -k`).
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-ondalis}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating the Wine prefix $WINEPREFIX (first run only)..."
  wineboot -i >/dev/null 2>&1 </dev/null || true
  wineserver -w
fi
wineserver -p >/dev/null 2>&1 </dev/null || true
