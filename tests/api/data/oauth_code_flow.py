import sys, urllib.request, urllib.parse, urllib.error, json
sys.stderr = sys.stdout
import os
os.environ['OAUTHLIB_INSECURE_TRANSPORT'] = '1'  # the server only listens on loopback
from oauthlib.oauth2 import WebApplicationClient
base, cid, secret, redirect = sys.argv[1:5]
client = WebApplicationClient(cid)
verifier = client.create_code_verifier(64)
challenge = client.create_code_challenge(verifier, 'S256')
url = client.prepare_request_uri(base + '/oauth/authorize', redirect_uri=redirect, scope=['read', 'write'],
                                 state='xyz', code_challenge=challenge, code_challenge_method='S256')
page = urllib.request.urlopen(url).read().decode()
assert 'Erlauben' in page, page
params = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(url).query))
params.update(username='anna', password='Anna-Passwort-1', approve='yes')
class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *a, **k): return None
try:
    urllib.request.build_opener(NoRedirect).open(base + '/oauth/authorize', urllib.parse.urlencode(params).encode())
    raise SystemExit('no redirect')
except urllib.error.HTTPError as e:
    assert e.code == 302, e.code
    location = e.headers['Location']
code = client.parse_request_uri_response(location, state='xyz')['code']
body = client.prepare_request_body(code=code, redirect_uri=redirect, code_verifier=verifier,
                                   client_secret=secret, include_client_id=True)
answer = urllib.request.urlopen(urllib.request.Request(base + '/oauth/token', body.encode(),
                                {'Content-Type': 'application/x-www-form-urlencoded'})).read().decode()
token = client.parse_request_body_response(answer, scope=['read', 'write'])
print(token['access_token'])
print(token['refresh_token'])
