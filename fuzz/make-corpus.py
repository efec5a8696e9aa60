#!/usr/bin/env python3
"""Writes the starting corpora in fuzz/corpus/ from the inputs the tests use. Run it again after
changing an input; the fuzzers' own finds are kept small and added by hand."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SOAP_NS = "urn:updatedeck:test-services"


def rec(data):
    data = data.encode() if isinstance(data, str) else bytes(data)
    return struct.pack(">H", len(data)) + data


def field(text):
    data = text.encode() + b"\0"
    return struct.pack(">H", len(data)) + data


def frame(seq, payload, from_device=True):
    body = bytes([0xF8, 0xF0] if from_device else [0xF0, 0xF8])
    body += struct.pack(">H", len(payload) + 1) + bytes([seq]) + bytes(payload)
    check = 0
    for b in body:
        check ^= b
    return b"\x55\xAA" + body + bytes([check])


def b(text):
    return text.encode()


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


identity = bytes([0x61, 0x03]) + field("ABCDEF123456XY") + field("98765432100") + \
    field("PCB-2") + field("2024-01-05") + field("Z593")
versions = bytes([0x61, 0x05]) + field("B1.00") + field("D1.02") + field("S2.10") + field("P3")
shake1 = bytes([0x65, 0x02, 0x00, 0x11, 0x22, 0x33, 0x44])
shake2 = bytes([0x65, 0x03, 0x02, 0x00])
digest = b"0123456789abcdef0123456789abcdef"
state = bytes([0x64, 0x06, 0x00]) + field("App") + field("UpradeDataFile") + \
    field("INFO.TXT") + b"\x00"
files = bytes([0x64, 0x08, 0x00, 0x02]) + field("A.BIN") + digest + field("INFO.TXT") + digest


def ok(op):
    return bytes([0x64, op, 0x00])


# Frame decoder: a choice byte (odd: requests), then the stream.
write("frame_decoder", "answer", b"\x00" + frame(0x33, identity))
write("frame_decoder", "two-answers-noise", b"\x00\x13\x55" + frame(1, shake1) +
      b"\x55\x55\xAA" + frame(2, shake2))
write("frame_decoder", "bad-check", b"\x00" + frame(7, versions)[:-1] + b"\x00")
write("frame_decoder", "length-too-big", b"\x00\x55\xAA\xF8\xF0\x10\x0E\x01\x61")
write("frame_decoder", "request", b"\x01" + frame(9, [0x21, 0x03], from_device=False))

# Device answers: the step, then one record per request.
write("device_answers", "identity", b"\x00" + rec(identity))
write("device_answers", "versions", b"\x01" + rec(versions))
write("device_answers", "handshake", b"\x02" + rec(shake1) + rec(shake2))
write("device_answers", "mode-switch", b"\x03" + rec([0x61, 0x14, 0x01, 0x02]) + rec(shake1) +
      rec(shake2) + rec([0x64, 0x07, 0x00]) + rec([0x61, 0x14, 0x00]))
write("device_answers", "file-list", b"\x04" + rec(files))
write("device_answers", "state-busy", b"\x05" + rec([0x64, 0x06, 0x19]) + rec(state) + rec(files))
write("device_answers", "upgrade", b"\x06" + rec([0x23, 0x08, 0x24]) + rec(shake1) + rec(shake2) +
      rec(versions) + rec(identity) + rec([0x61, 0x14, 0x00]) + rec(shake1) + rec(shake2) +
      rec(state) + rec(files) + rec(ok(1)) + rec(ok(2)) + rec(ok(3)) + rec(ok(4)) +
      rec(ok(2)) + rec(ok(3)) + rec(ok(4)) + rec(ok(5)))
write("device_answers", "small-card", b"\x06" + rec([0x23, 0x01, 0x24]))

# INI: section, key and value records, then the file's bytes.
write("ini", "plain", rec("A") + rec("k") + rec("v") + b("[A]\nk=old\n"))
write("ini", "crlf-quotes", rec("Language") + rec("AppLanguageName") + rec("\" padded \"") +
      b("  [ A ]  \r\n  k  =  some value  \r\n[Language]\r\nAppLanguageName='x'\r\n"))
write("ini", "new-section", rec("New") + rec("key") + rec("a=b") + b("; comment\n[A]\nk=\"x\n"))
write("ini", "refused", rec("S]") + rec("k\nx") + rec("v") + b("[S]\nk=v"))
write("ini", "utf8-mark", rec("A") + rec("k") + rec("中文") + b"\xEF\xBB\xBF[A]\nk=v\n")
write("ini", "utf16", rec("A") + rec("k") + rec("v2") + b"\xFF\xFE" + "[A]\r\nk=v\r\n".encode("utf-16-le"))

# Mount table lines.
write("mount_table", "lines", "garbage\n36 35 8:17 / /media/a\\040b\\134c rw,nosuid shared:7 "
      "master:1 - vfat /dev/sdb1 rw\n36 35 8:17 / /m rw - vfat /dev/sdb1 rw\n\n")
write("mount_table", "short", "36 35 8:17 / /media/a rw shared:7\n")

# JSON answers: geolocation, configuration, sign-in, account creation.
config = '{"code":0,"msg":"success","data":{"version":"1.0.0","urls":[' \
    '{"key":"productservice.*","value":"http://p"},{"key":"login","value":"https://l"}]}}'
login_ok = '{"code":0,"data":{"user":{"user_name":"Zh\\u00e8ng","user_id":4711},"token":"t0k"}}'
create_ok = '{"code":0,"data":{"uname":"n","user_id":"5","token":"t"}}'
write("net_json", "all-good", rec('{"country":"China"}') + rec(config) + rec(login_ok) +
      rec(create_ok))
write("net_json", "refusals", rec('{"country":"France"}') + rec('{"code":7}') +
      rec('{"code":100011}') + rec('{"code":1,"debug_msg":"taken"}'))
write("net_json", "not-json", rec("<html>busy</html>") + rec('{"code":"0"}') + rec("[1,2]") +
      rec('{"code":0,"data":[]}'))

# URL table: a count, key and value records, then a URL table file.
write("url_table", "keys", b"\x03" + rec("login") + rec("https://l") + rec("productservice.*") +
      rec("http://p") + rec("reg user") + rec("'quoted'") +
      b("[url]\nlogin=https://a.test/login\nreg_user=https://a.test/reg\n"))
write("url_table", "injection", b"\x02" + rec("login") + rec("x\n[url]\nlogin=evil") +
      rec("=k") + rec("v") + b("[URL]\nLOGIN = \"spaced\" \n"))

# SOAP replies: the operation, then the reply.
def envelope(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<soap:Envelope '
            'xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/" xmlns:ns1="' + SOAP_NS +
            '"><soap:Body>' + body + '</soap:Body></soap:Envelope>')


write("soap_reply", "user-info", b"\x00" + envelope(
    "<ns1:getUserInfoBySerialNoResponse><return><userName>alice</userName><unknown><deep>x"
    "</deep></unknown><email></email><cc>10001</cc><code>653</code><message>a &amp; b</message>"
    "</return></ns1:getUserInfoBySerialNoResponse>").encode())
write("soap_reply", "products-http", b"\x01" + (
    "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: 400\r\n\r\n" +
    envelope("<ns1:getRegisteredProductsForSlateResponse><return><code>0</code><productDTOs>"
             "<pdtState>1</pdtState><serialNo>98765432100</serialNo></productDTOs><productDTOs>"
             "<venderName>V</venderName></productDTOs></return>"
             "</ns1:getRegisteredProductsForSlateResponse>")).encode())
write("soap_reply", "softs", b"\x02" + envelope(
    "<ns1:queryLatestDiagSoftsResponse><return><code>0</code><z593SlateSoftList><z593SlateSoft>"
    "<softId>1001</softId><lanId>1</lanId><versionDetailId>7</versionDetailId><softName>A</softName>"
    "<versionNo>V1.00</versionNo><fileSize>1024</fileSize></z593SlateSoft></z593SlateSoftList>"
    "</return></ns1:queryLatestDiagSoftsResponse>").encode())
write("soap_reply", "fault", b"\x03" + envelope(
    "<soap:Fault><faultcode>x:Server.Busy</faultcode><faultstring>later</faultstring>"
    "</soap:Fault>").encode())
write("soap_reply", "soap12-fault", b"\x04" + (
    '<?xml version="1.0"?><e:Envelope xmlns:e="http://www.w3.org/2003/05/soap-envelope">'
    "<e:Body><e:Fault><e:Code><e:Value>e:Sender</e:Value></e:Code><e:Reason><e:Text>no</e:Text>"
    "</e:Reason></e:Fault></e:Body></e:Envelope>").encode())

# Content-Disposition headers of the download service.
write("package_name", "plain", 'attachment; filename="BENZ_V11_20_EN.ZIP"')
write("package_name", "no-version", 'attachment;filename="readme.zip"')
write("package_name", "traversal", 'attachment; filename="../../etc/passwd"')
write("package_name", "lower", "attachment; filename='audi_v2_5.zip'")


# Packages: a choice byte (odd: member names in GBK), then the zip.
def zipped(entries, flag_utf8=True):
    import io
    import zipfile
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data, mode in entries:
            info = zipfile.ZipInfo(name if isinstance(name, str) else name.decode("latin-1"))
            if isinstance(name, bytes):
                info.filename = name.decode("latin-1")
            if mode:
                info.external_attr = mode << 16
            z.writestr(info, data)
    return out.getvalue()


good = zipped([("TQ_CORE/VEHICLES/BENZ/V11.20/a.bin", b"new a" * 20, 0),
               ("TQ_CORE/VEHICLES/BENZ/V11.20/", b"", 0o40755), ("HB2/b.txt", b"b", 0)])
write("package_extract", "good", b"\x00" + good)
write("package_extract", "truncated", b"\x00" + good[: len(good) // 2])
write("package_extract", "dot-dot", b"\x00" + zipped([("a/../../evil.txt", b"evil", 0)]))
write("package_extract", "symlink", b"\x00" + zipped([("link", b"../outside", 0o120777),
                                                      ("link/evil.txt", b"evil", 0)]))
write("package_extract", "non-ascii-name", b"\x01" + zipped([("\xd6\xd0\xce\xc4/a.bin", b"x", 0)]))


# Downloads: per try a choice byte (1: status 206, 2: broken off after the body), the head's
# Content-Disposition, Content-Length, Content-Range, Accept-Ranges, ETag and Last-Modified,
# then the body.
def attempt(choice, disposition, length, content_range, accept, etag, modified, body):
    return bytes([choice]) + rec(disposition) + rec(length) + rec(content_range) + rec(accept) + \
        rec(etag) + rec(modified) + rec(body)


name = 'attachment; filename="BENZ_V11_20_EN.ZIP"'
write("package_download", "whole", attempt(0, name, "10", "", "bytes", '"e1"', "", b"0123456789"))
write("package_download", "resumed", attempt(2, name, "10", "", "bytes", '"e1"', "", b"0123") +
      attempt(1, name, "6", "bytes 4-9/10", "bytes", '"e1"', "", b"456789"))
write("package_download", "escape", attempt(0, 'attachment; filename="../x.zip"', "1", "", "", "",
                                            "", b"x"))
write("package_download", "short", attempt(0, name, "20", "", "", 'W/"weak"', "Mon", b"abc"))
