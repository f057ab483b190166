import sys, jwt, time, base64, json
key, good = sys.stdin.read().split('\n')[:2]
now = int(time.time())
claims = dict(aud='Quelmont-api', iss='Quelmont-oauth2', sub=sys.argv[1], uid='anna', scope='admin', jti='forged1234567890', iat=now, exp=now + 600)
print(jwt.encode(claims, None, algorithm='none'))
print(jwt.encode(claims, key, algorithm='HS512'))
h, p, s = good.split('.')
body = json.loads(base64.urlsafe_b64decode(p + '=' * (-len(p) % 4)))
body['scope'] = 'admin'
print(h + '.' + base64.urlsafe_b64encode(json.dumps(body, separators=(',', ':'), sort_keys=True).encode()).decode().rstrip('=') + '.' + s)
print(jwt.encode(dict(claims, exp=now - 10, iat=now - 100), key, algorithm='HS256'))
print(jwt.encode(claims, 'other-key', algorithm='HS256'))
