#!/usr/bin/env bash
# Throughput and latency of tarku-shop on loopback, next to nginx serving a
# static file of the same size in the same run (one worker, no keep-alive,
# since the shop closes every connection).
#   bench/shop_server_bench.sh [path/to/tarku-shop] [seconds per run]
#   ACCOUNTS="100000" bench/shop_server_bench.sh ...   (only those store sizes)
#   CHANGE_SECONDS=40 ...   (longest run of the change benches; default: seconds per run)
# Needs nginx and wrk (tools/install-deps). Reads: GET /loja and an
# authenticated GET /conta; changes: POST /bonus and POST /comprar on stores
# of 1,000, 10,000 and 100,000 accounts, each request a change that must be
# on disk before its reply; then the data file's save time from the store
# bench (STORE_BENCH, build/bench/shop_store_bench by default).
set -euo pipefail

SHOP=${1:-build/release/tarku-shop}
SECONDS_PER_RUN=${2:-10}
CONNECTIONS=64
THREADS=4
WORK=$(mktemp -d)
PIDS=()
NGINX_PID=
cleanup() {
    for pid in "${PIDS[@]}" $NGINX_PID; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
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

run_wrk() {  # label url [lua script [script arguments...]]
    local label=$1 url=$2 script=${3:-} seconds=$SECONDS_PER_RUN
    shift $(( $# < 3 ? $# : 3 ))
    [[ $# -gt 0 ]] && seconds=${CHANGE_SECONDS:-$SECONDS_PER_RUN}
    echo "== $label"
    wrk -t "$THREADS" -c "$CONNECTIONS" -d "${seconds}s" --timeout 10s --latency -H "Connection: close" \
        ${script:+-s "$script"} "$url" ${1:+-- "$@"} |
        grep -E "Requests/sec|^ +Latency|^ +50%|^ +99%|Non-2xx|Socket errors|changes acknowledged"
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
NGINX_PID=$!
sleep 0.5

cat > "$WORK/conta.lua" <<LUA
wrk.headers["Authorization"] = "$AUTH"
LUA
cat > "$WORK/change.lua" <<'LUA'
-- Thread k of T changes accounts k+1, k+1+T, ... once each, so every request
-- is a first bonus or a first purchase that must be saved; a thread stops
-- when its accounts are done, so the rate is taken from the threads' own
-- first request and last reply (wrk's own figure divides by the whole -d).
-- Args: route, accounts, threads, item ids (comma list).
local threads = {}
local function wall()
  local clock = io.popen("date +%s.%N")
  local now = tonumber(clock:read("*l"))
  clock:close()
  return now
end
function setup(thread)
  thread:set("id", #threads)
  table.insert(threads, thread)
end
function init(args)
  path, accounts, step, items = args[1], tonumber(args[2]), tonumber(args[3]), {}
  for item in string.gmatch(args[4] or "", "[^,]+") do table.insert(items, item) end
  next_account, answered, ok = id + 1, 0, 0
  mine = math.floor((accounts - id - 1) / step) + 1
end
function request()
  if not started then started = wall() end
  local n = math.min(next_account, accounts)  -- the few in flight past the end are refusals
  next_account = next_account + step
  local body = ""
  if #items > 0 then body = string.format('{"item":"%s"}', items[n % #items + 1]) end
  local headers = { ["Authorization"] = string.format("Bearer %016x.t%d", n, n), ["Connection"] = "close",
                    ["Content-Type"] = "application/json" }
  return wrk.format("POST", path, headers, body)
end
function response(status, headers, body)
  answered = answered + 1
  if status == 200 and string.find(body, '"sucesso":true', 1, true) then ok = ok + 1 end
  if answered == mine then
    finished = wall()
    wrk.thread:stop()
  end
end
function done(summary, latency, requests)
  local total, first, last, all_finished = 0, nil, nil, true
  for _, thread in ipairs(threads) do
    total = total + thread:get("ok")
    local s, f = thread:get("started"), thread:get("finished")
    if s and (not first or s < first) then first = s end
    if not f then all_finished = false end
    if f and (not last or f > last) then last = f end
  end
  local seconds = summary.duration / 1e6
  if all_finished and first and last then seconds = last - first end
  io.write(string.format("    changes acknowledged: %d of %d requests, %.1f changes/s over %.2f s\n",
                         total, summary.requests, total / seconds, seconds))
end
LUA

run_wrk "nginx static file ($(stat -c %s "$WORK/static.json") bytes)" "http://127.0.0.1:$NGINX_PORT/loja.json"
run_wrk "GET /loja" "http://127.0.0.1:$SHOP_PORT/loja"
run_wrk "GET /conta (authenticated)" "http://127.0.0.1:$SHOP_PORT/conta" "$WORK/conta.lua"
stop_shop
kill "$NGINX_PID"; wait "$NGINX_PID" 2>/dev/null || true
NGINX_PID=

ITEMS=$(python3 -c 'import json,sys; print(",".join(i["id"] for i in json.load(open(sys.argv[1]))["itens"]))' "$WORK/static.json")

# Stores of many accounts: the bench account cloned with fresh ids and coins enough for any item.
# "Latency" shows the slowest reply (Max): a whole write of the data file must not hold requests.
for accounts in ${ACCOUNTS:-1000 10000 100000}; do
    python3 - "$WORK/loja.json" "$WORK/big.json" "$accounts" <<'PY'
import hashlib, json, sys
data = json.load(open(sys.argv[1]))
players = data["players"]
(first_id, first), = players.items()
# Account n has id "%016x" % n and token "t<n>".
for n in range(1, int(sys.argv[3]) + 1):
    clone = dict(first)
    clone["token"] = hashlib.sha256(("t%d" % n).encode()).hexdigest()
    clone["codigo"] = "B%06d" % n
    clone["moedas"] = 100000
    players["%016x" % n] = clone
json.dump(data, open(sys.argv[2], "w"))
PY
    echo "   (data file: $(stat -c %s "$WORK/big.json") bytes)"
    start_shop "$WORK/big.json"
    run_wrk "POST /bonus, $accounts accounts" "http://127.0.0.1:$SHOP_PORT/bonus" "$WORK/change.lua" \
        /bonus "$accounts" "$THREADS"
    # The same server goes on: its journal, grown by the bonuses, passes the
    # data file's size and is folded while the purchases run.
    run_wrk "POST /comprar, $accounts accounts (after the bonuses)" "http://127.0.0.1:$SHOP_PORT/comprar" "$WORK/change.lua" \
        /comprar "$accounts" "$THREADS" "$ITEMS"
    stop_shop
done

# The data file's save time on the same stores (Release store bench, when built).
STORE_BENCH=${STORE_BENCH:-build/bench/shop_store_bench}
if [[ -x "$STORE_BENCH" ]]; then
    echo "== data file save"
    "$STORE_BENCH" --benchmark_filter='BM_Save|BM_Commit' 2>/dev/null | grep -E "^BM_"
else
    echo "== data file save: build $STORE_BENCH (make bench) to measure it"
fi
