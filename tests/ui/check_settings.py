#!/usr/bin/env python3
"""Checks setting files with python's configparser, independently of the
driver: exactly one section "korvanta.drv", no key twice (also when case is
ignored), every line a key=value pair. Prints the keys in file order, one a
line, for each file; exits 1 with a message for the first file refused."""
import configparser
import sys


def parser(lower):
    p = configparser.RawConfigParser(interpolation=None, strict=True, delimiters=('=',))
    if not lower:
        p.optionxform = str
    return p


def check(path, encoding):
    with open(path, 'rb') as f:
        raw = f.read()
    text = raw.decode(encoding)
    if raw and not raw.endswith(b'\r\n'):
        raise ValueError('last line without CRLF')
    for line in text.split('\r\n')[:-1]:
        if line.startswith((' ', '\t', ';', '#')):
            raise ValueError('indented or comment line: %r' % line)
        if line.startswith('[') or '=' in line:
            continue
        raise ValueError('line is no key: %r' % line)
    exact = parser(False)
    exact.read_string(text, source=path)
    parser(True).read_string(text, source=path)  # duplicates differing in case only
    if exact.sections() != ['korvanta.drv']:
        raise ValueError('sections %r' % exact.sections())
    return list(exact['korvanta.drv'].keys()), exact


def main():
    args = sys.argv[1:]
    encoding = 'cp1252'
    if args and args[0].startswith('--encoding='):
        encoding = args.pop(0).split('=', 1)[1]
    for path in args:
        try:
            keys, p = check(path, encoding)
        except (configparser.Error, ValueError, UnicodeDecodeError) as e:
            print('%s: %s' % (path, e))
            return 1
        for k in keys:
            print('%s=%s' % (k, p['korvanta.drv'][k]))
    return 0


if __name__ == '__main__':
    sys.exit(main())
