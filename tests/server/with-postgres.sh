#!/usr/bin/env bash
# with-postgres.sh COMMAND...: runs COMMAND beside a throw-away PostgreSQL server that
# listens only on a Unix socket in a temporary folder, then stops it and removes the
# folder. Exports PELOMIR_TEST_PG_HOST / PELOMIR_TEST_PG_PORT for the command.
# initdb refuses to run as root: as root the server runs as the `postgres` user.
# Without the server binaries the command runs alone (its PostgreSQL cases skip).
set -euo pipefail
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "with-postgres: no PostgreSQL server binaries; PostgreSQL cases will skip" >&2
  exec "$@"
fi
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  if ! id postgres >/dev/null 2>&1; then
    echo "with-postgres: running as root and there is no postgres user" >&2
    exit 1
  fi
  as_owner=(runuser -u postgres --)
fi
dir=$(mktemp -d /tmp/pelomir-pg.XXXXXX)
[ ${#as_owner[@]} -gt 0 ] && chown postgres: "$dir"
chmod 700 "$dir"
port=$(( 20000 + ($$ % 20000) ))
cleanup() {
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT
"${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --no-locale >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log" >&2; exit 1; }
"${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
  -o "-c listen_addresses='' -k $dir -p $port -c fsync=on -c max_connections=200" start >/dev/null ||
  { cat "$dir/server.log" >&2; exit 1; }
export PELOMIR_TEST_PG_HOST=$dir PELOMIR_TEST_PG_PORT=$port
set +e
"$@"
rc=$?
set -e
exit $rc
