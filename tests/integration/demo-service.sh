#!/usr/bin/env bash
# The demo service as other SIP clients meet it: every socket it opens listens on loopback only
# (SIPp's control socket included), the TLS proxy's certificate checks out under the phone's CA
# bundle, and a call to the echo line keeps its in-dialog requests on
# Kamailio's route: the answer carries Kamailio's Record-Route, so the caller's BYE goes through
# Kamailio and its 200 comes back the same way.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
. "$root/tests/fixtures/demo-service.sh"
cleanup() {
  stop_demo_service
  wait 2>/dev/null || true
  if [ "${QUARN_KEEP_TEST_FILES:-0}" = 1 ]; then echo "kept $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

start_demo_service "$scratch/service" >/dev/null
sleep 1

# Every listening socket of the service's processes is bound to 127.0.0.1.
pids=("${demo_pids[@]}" "$(cat "$scratch/service/kamailio.pid")")
for pid in "${pids[@]}"; do
  for child in $pid $(pgrep -P "$pid" || true); do
    while read -r local; do
      case "$local" in
        127.0.0.1:*) ;;
        *) fail "process $child ($(tr '\0' ' ' </proc/"$child"/cmdline)) listens on $local" ;;
      esac
    done < <(ss -Hlnptu | grep "pid=$child," | awk '{print $5}')
  done
done

# The encrypted service's proxy speaks TLS with a certificate for "localhost" that the phone's CA
# bundle vouches for.
openssl s_client -connect "127.0.0.1:$tls_port" -servername localhost -verify_hostname localhost \
  -CAfile "$QUARN_CA_FILE" -verify_return_error </dev/null >"$scratch/tls.log" 2>&1 ||
  fail "the TLS proxy's certificate does not check out: $(grep -i verif "$scratch/tls.log" | head -3)"

# A call to 100 through Kamailio, hung up by the caller.
rtp=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
sipp "127.0.0.1:$sip_port" -sf "$root/tests/fixtures/sipp/uac-hangup.xml" -s 100 -i 127.0.0.1 -ci 127.0.0.1 -p 0 \
  -m 1 -key rtpport "$rtp" -nostdin -timeout 30 -trace_msg -message_file "$scratch/caller.messages" \
  -trace_err -error_file "$scratch/caller.errors" >"$scratch/caller.log" 2>&1 ||
  fail "the call to the echo line failed: $(tail -5 "$scratch/caller.errors" 2>/dev/null)"
# The 200 that answers the INVITE names Kamailio's route for the rest of the dialog.
answer=$(awk '/^SIP\/2.0 200/{found=1} found&&/^CSeq:.*INVITE/{print block; exit} found{block=block"\n"$0} /^-{5,}/{found=0; block=""}' \
  "$scratch/caller.messages")
grep -qi "^Record-Route:.*127.0.0.1:$sip_port" <<<"$answer" ||
  fail "the echo line's answer carries no Record-Route through Kamailio:$answer"
[ "$(grep -c '^BYE ' "$scratch/caller.messages")" = 1 ] || fail "the BYE was sent again: its 200 did not come back"
echo "demo service: loopback only, the TLS proxy trusted, the echo line's dialog stays on Kamailio's route"

# A server that does not start is named, and the service is not reported up: here a Kamailio that
# ends at once, as one that cannot bind its port does.
stop_demo_service
mkdir -p "$scratch/broken-bin"
printf '#!/bin/sh\necho "bind: Address already in use" >&2\nexit 255\n' >"$scratch/broken-bin/kamailio"
chmod +x "$scratch/broken-bin/kamailio"
if PATH="$scratch/broken-bin:$PATH" start_demo_service "$scratch/broken" >"$scratch/broken.out" 2>"$scratch/broken.err"; then
  fail "the service was reported up without Kamailio"
fi
grep -q '^Demo service: Kamailio (registrar) did not start' "$scratch/broken.err" ||
  fail "the missing Kamailio was not named: $(cat "$scratch/broken.err")"
grep -q 'Demo service up' "$scratch/broken.out" && fail "\"Demo service up\" was printed without Kamailio"
# The ports of one start are distinct.
allocate_demo_ports
[ "$(printf '%s\n' "$sip_port" "$challenge_port" "$echo_port" "$tls_port" "$srtp_echo_port" "$srtp_media_port" | sort -u | wc -l)" = 6 ] ||
  fail "the demo's ports are not distinct: $sip_port $challenge_port $echo_port $tls_port $srtp_echo_port $srtp_media_port"
echo "demo service: a server that does not start is named; the ports are distinct"
