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
# Start Wine's own background processes now, away from any pipe: started by a test program
# they would inherit its output and keep a reader such as CTest waiting for them.
wine cmd /c exit >/dev/null 2>&1 </dev/null || true
