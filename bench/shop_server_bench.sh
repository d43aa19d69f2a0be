#!/usr/bin/env bash
# Throughput and latency of tarku-shop on loopback, next to nginx serving a
# static file of the same size in the same run (one worker, no keep-alive,
# since the shop closes every connection).
#   bench/shop_server_bench.sh [path/to/tarku-shop] [seconds per run]
# Needs nginx and wrk (tools/install-deps). Reads: GET /loja and an
# authenticated GET /conta; changes: POST /bonus on stores of 10,000 and
# 100,000 accounts, where the data file's save is the limit.
set -euo pipefail

SHOP=${1:-build/release/tarku-shop}
SECONDS_PER_RUN=${2:-10}
CONNECTIONS=64
WORK=$(mktemp -d)
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

start_shop() {  # data file -> sets SHOP_PORT
    SHOP_PORT=$(free_port)
    TARKU_KEYS_URL=http://127.0.0.1:9/chaves.json "$SHOP" --port "$SHOP_PORT" --data "$1" > "$WORK/shop.log" 2>&1 &
    PIDS+=($!)
    for _ in $(seq 100); do
        grep -q "Loja ouvindo" "$WORK/shop.log" 2>/dev/null && return
        sleep 0.05
    done
    echo "tarku-shop did not start" >&2; cat "$WORK/shop.log" >&2; exit 1
}

stop_shop() {
    kill "${PIDS[-1]}"; wait "${PIDS[-1]}" 2>/dev/null || true; unset 'PIDS[-1]'
}

run_wrk() {  # label url [lua script]
    local label=$1 url=$2 script=${3:-}
    echo "== $label"
    wrk -t 4 -c "$CONNECTIONS" -d "${SECONDS_PER_RUN}s" --latency -H "Connection: close" \
        ${script:+-s "$script"} "$url" | grep -E "Requests/sec|^ +50%|^ +99%|Non-2xx|Socket errors"
}

# An account, registered through the server; its credentials for /conta.
start_shop "$WORK/loja.json"
ACCOUNT=$(curl -s -X POST "http://127.0.0.1:$SHOP_PORT/registrar")
AUTH=$(python3 -c 'import json,sys; a=json.loads(sys.argv[1]); print("Bearer %s.%s" % (a["id"], a["token"]))' "$ACCOUNT")
curl -s "http://127.0.0.1:$SHOP_PORT/loja" > "$WORK/static.json"

# nginx with one worker serving a file the size of the shop reply.
NGINX_PORT=$(free_port)
mkdir -p "$WORK/nginx/www"
cp "$WORK/static.json" "$WORK/nginx/www/loja.json"
cat > "$WORK/nginx/nginx.conf" <<CONF
daemon off; master_process off; worker_processes 1;
pid $WORK/nginx/nginx.pid; error_log stderr error;
events { worker_connections 1024; }
http {
  access_log off; keepalive_timeout 0;
  client_body_temp_path $WORK/nginx/b; proxy_temp_path $WORK/nginx/p; fastcgi_temp_path $WORK/nginx/f;
  uwsgi_temp_path $WORK/nginx/u; scgi_temp_path $WORK/nginx/s;
  server { listen 127.0.0.1:$NGINX_PORT; root $WORK/nginx/www; }
}
CONF
nginx -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" -e stderr &
PIDS+=($!)
sleep 0.5

cat > "$WORK/conta.lua" <<LUA
wrk.headers["Authorization"] = "$AUTH"
LUA
cat > "$WORK/bonus.lua" <<'LUA'
-- Each request claims the bonus of the next account.
local n = 0
request = function()
  n = n + 1
  local headers = { ["Authorization"] = string.format("Bearer %016x.t%d", n, n), ["Connection"] = "close" }
  return wrk.format("POST", "/bonus", headers, "")
end
LUA

run_wrk "nginx static file ($(stat -c %s "$WORK/static.json") bytes)" "http://127.0.0.1:$NGINX_PORT/loja.json"
run_wrk "GET /loja" "http://127.0.0.1:$SHOP_PORT/loja"
run_wrk "GET /conta (authenticated)" "http://127.0.0.1:$SHOP_PORT/conta" "$WORK/conta.lua"
stop_shop

# Stores of many accounts: the bench account cloned with fresh ids.
for accounts in 10000 100000; do
    python3 - "$WORK/loja.json" "$WORK/big.json" "$accounts" <<'PY'
import hashlib, json, sys
data = json.load(open(sys.argv[1]))
players = data["players"]
(first_id, first), = players.items()
# Account n has id "%016x" % n and token "t<n>", so every bonus claim is a first one and saves.
for n in range(1, int(sys.argv[3]) + 1):
    clone = dict(first)
    clone["token"] = hashlib.sha256(("t%d" % n).encode()).hexdigest()
    clone["codigo"] = "B%06d" % n
    players["%016x" % n] = clone
json.dump(data, open(sys.argv[2], "w"))
PY
    start_shop "$WORK/big.json"
    echo "   (data file: $(stat -c %s "$WORK/big.json") bytes)"
    run_wrk "POST /bonus, $accounts accounts" "http://127.0.0.1:$SHOP_PORT/bonus" "$WORK/bonus.lua"
    stop_shop
done
