#!/usr/bin/python3
"""Reads the messages a test SMTP sink delivered and prints those whose decoded Subject or one
of whose envelope recipients holds a tag, as JSON: the decoded headers and body (Python's
email package is the independent decoder), the envelope the sink recorded, and checks of the
raw bytes."""
import email
import email.parser
import email.policy
import json
import os
import sys

outdir, tag = sys.argv[1], sys.argv[2]
found = []
def order(name):
    stem = name[:-4]
    return (0, int(stem), name) if stem.isdigit() else (1, 0, name)

for name in sorted((n for n in os.listdir(outdir) if n.endswith('.eml')), key=order):
    path = os.path.join(outdir, name)
    try:
        with open(path, 'rb') as f:
            raw = f.read()
    except OSError:
        continue
    env = {}
    env_path = path[:-4] + '.env.json'
    if os.path.exists(env_path):
        with open(env_path) as f:
            env = json.load(f)
    if not any(tag in r for r in env.get('rcpt_tos', [])):
        # Headers only first: the sink holds every test's messages.
        head = email.parser.BytesHeaderParser(policy=email.policy.default).parsebytes(raw)
        if tag not in str(head.get('Subject', '')):
            continue
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    subject = str(msg.get('Subject', ''))
    # The wire carries CRLF only; the QP decoder gives LF, so put the CR back.
    body = msg.get_content().replace('\r\n', '\n').replace('\n', '\r\n')
    found.append({
        'file': name,
        'subject': subject,
        'from': str(msg.get('From', '')),
        'from_display': msg['From'].addresses[0].display_name if msg['From'] else '',
        'from_addr': msg['From'].addresses[0].addr_spec if msg['From'] else '',
        'to': [a.addr_spec for a in msg['To'].addresses] if msg['To'] else [],
        'date': str(msg.get('Date', '')),
        'date_parsed': msg['Date'].datetime.isoformat() if msg['Date'] and msg['Date'].datetime else '',
        'message_id': str(msg.get('Message-ID', '')),
        'content_type': msg.get_content_type(),
        'charset': msg.get_content_charset() or '',
        'defects': [type(d).__name__ for d in msg.defects] +
                   [type(d).__name__ for h in msg.keys() for d in getattr(msg[h], 'defects', [])],
        'body': body,
        'bare_lf': b'\n' in raw.replace(b'\r\n', b''),
        'max_line': max((len(l) for l in raw.split(b'\r\n')), default=0),
        'mail_from': env.get('mail_from', ''),
        'rcpt_tos': env.get('rcpt_tos', []),
        'tls': env.get('tls', False),
        'auth_login': env.get('auth_login'),
    })
print(json.dumps(found, ensure_ascii=False))
