#!/usr/bin/python3
"""A TLS SMTP sink for the client tests: tls_smtp_server.py implicit|starttls CERT KEY OUTDIR.
Accepts any AUTH, writes each message as NNNN.eml + NNNN.env.json like the shared sink,
prints its port on the first line and stops when standard input closes."""
import itertools, json, os, socket, ssl, sys
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

mode, cert, key, outdir = sys.argv[1:5]
seq = itertools.count(1)
# Handshake failures are expected in the tests; keep their traces out of the test output.
sys.stderr = open(os.path.join(outdir, 'server.log'), 'a')

class Handler:
    async def handle_DATA(self, server, session, envelope):
        n = next(seq)
        base = os.path.join(outdir, f'{n:04d}')
        with open(base + '.eml', 'wb') as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + '.env.json', 'w') as f:
            json.dump({'mail_from': envelope.mail_from, 'rcpt_tos': envelope.rcpt_tos,
                       'tls': session.ssl is not None or
                       server.transport.get_extra_info('ssl_object') is not None}, f)
        return '250 OK'

def auth(server, session, envelope, mechanism, data):
    return AuthResult(success=isinstance(data, LoginPassword), handled=False)

ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cert, key)
s = socket.socket(); s.bind(('127.0.0.1', 0)); port = s.getsockname()[1]; s.close()
if mode == 'implicit':
    c = Controller(Handler(), hostname='127.0.0.1', port=port, ssl_context=ctx,
                   server_hostname='localhost', authenticator=auth, auth_require_tls=False)
else:
    c = Controller(Handler(), hostname='127.0.0.1', port=port, tls_context=ctx,
                   require_starttls=True, authenticator=auth, auth_require_tls=True)
c.start()
print(port, flush=True)
sys.stdin.read()
c.stop()
