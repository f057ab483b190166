import socket, sys, time
body = sys.argv[2].encode()
head = ('POST /oauth/token HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: %d\r\n\r\n' % len(body)).encode()
s = socket.create_connection(('127.0.0.1', int(sys.argv[1])))
s.sendall(head + body[:10]); time.sleep(0.3); s.sendall(body[10:])
data = b''
while True:
    chunk = s.recv(65536)
    if not chunk: break
    data += chunk
sys.stdout.write(data.decode())
