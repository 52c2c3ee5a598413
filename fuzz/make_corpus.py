#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) from known-good test vectors."""

import hashlib
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def crc16(data, crc=0):
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) & 0xFFFF if crc & 0x8000 else (crc << 1) & 0xFFFF
    return crc


def app_packet(command, tid, payload=b"", no_crc=False):
    header = struct.pack(">BHBHH", 0x02, len(payload) + 10, 0x02, tid, command)
    crc = 0xFFFF if no_crc else crc16(header + payload)
    return header + payload + struct.pack(">H", crc)


def broadcast(command, tid, payload=b"", no_crc=False):
    header = b"OvOv" + struct.pack(">HHBH", len(payload) + 13, tid, 0, command)
    crc = 0xFFFF if no_crc else crc16(header + payload)
    return header + payload + struct.pack(">H", crc)


def frame(command, payload, src, dst, tid, link=0, secured=False):
    length = (len(payload) + 14) & 0xFF
    if secured:
        scrambled = link ^ tid ^ dst
        header = struct.pack(">BBBBHHHBB", 0x03, scrambled >> 8, length, 0x02, tid, src, dst, scrambled & 0xFF,
                             command & 0xFF)
    else:
        header = struct.pack(">BHBHHHH", 0x02, length, 0x02, tid, src, dst, command)
    return header + payload + b"\xff\xff"


def heartbeat(product, size):
    body = bytearray((0x40 + i) & 0xFF for i in range(size))
    body[0] = product
    body[50:66] = b"Lead vocal" + bytes(6)
    body[66] = 2 if size == 84 else 0
    body[37:41] = struct.pack(">I", 0x75F if size == 84 else 0)
    return bytes(body)


def config_record(name=b"Stage left"):
    return name.ljust(32, b"\0")[:32] + struct.pack(">BBBHBHHB", 11, 5, 3, 100, 1, 600, 30, 1)


def network_record():
    return (bytes.fromhex("aabbcc0deeff") + bytes.fromhex("C0A80002FFFFFF00C0A8000100000000") + b"\0"
            + b"FOH rack".ljust(32, b"\0"))


def reply_record():
    return (network_record() + struct.pack(">H", 3) + b"ABCDEFGHIJKLMNOP" + struct.pack(">I", 0x12345)
            + bytes.fromhex("630000630000"))


identify = frame(1, b"", 0, 0x1234, 7)
corpora = {
    "gateway_application": [
        bytes.fromhex("02000A020001001E89E8"),
        app_packet(57, 2, bytes.fromhex("0302010A123400050100")),
        app_packet(31, 3, config_record()),
        app_packet(32, 4, config_record(b"A" * 32)),
        app_packet(52, 5, b"\x01\x1e" + identify),
        app_packet(76, 6, b"\x01\xc4" + frame(70, heartbeat(3, 84), 0x0BEE, 0, 1) + b"\0\0"),
        app_packet(53, 7, b"\xff\xff"),
        app_packet(44, 8, b"\x55\x66", no_crc=True),
        bytes.fromhex("02000A020001001E89E8") + app_packet(56, 9) + bytes.fromhex("0200"),
        bytes.fromhex("FF0041") + bytes.fromhex("02000A0200"),
    ],
    "gateway_terminal": [
        b"$REG,13,0\r", b"$REG,13,\r", b"$RR 13\r", b"$RW 13,0\r", b"$XYZ\r$RR 5\r", b"ab\x01$REG,3,1\r",
        b"$RR 70000\r", b"$REG,2,1234\r$REG,14,1\r$REG,15,10\r$REG,16,", b"$RR 1 $RW 4,5\r",
    ],
    "gateway_bootloader": [
        bytes.fromhex("AABB024107464 60A".replace(" ", "")), bytes.fromhex("024158464 60A".replace(" ", "")),
        b"\x02S0030000FC\n", bytes.fromhex("AA02410746"), bytes.fromhex("0202410146460A024133"),
    ],
    "gateway_broadcast": [
        bytes.fromhex("4F764F76000D0001004351BE2E"),
        broadcast(0x5243, 0x0102),
        broadcast(0x4353, 2, network_record()),
        broadcast(0x4352, 3, reply_record()),
        broadcast(0x5859, 0xABCD, b"\x01\x02", no_crc=True),
    ],
    "transmitter_frame": [
        b"\x01\xc4" + identify + b"\0\0",
        b"\x01\xc4" + frame(1, b"", 0, 0x1234, 7, 0xABCD, True) + b"\0\0",
        b"\x01\xb9" + frame(70, heartbeat(3, 84), 0x0BEE, 0, 1, 0x2222, True) + b"\0\0",
        b"\x01\xb9" + frame(70, heartbeat(1, 85), 0x0BEF, 0, 2) + b"\0\0",
        b"\x01\x05" + frame(65, bytes.fromhex("0700000005"), 0, 0x42, 9) + b"\0\0",
        b"\x01\x05" + frame(89, bytes.fromhex("BEEF0B"), 0, 5, 6) + b"\0\0",
        b"\x01\x05" + bytes.fromhex("06000E0200010002000300 46FFFF".replace(" ", "")) + b"\0\0",
        bytes.fromhex("01C4020000"),
        identify,
    ],
    "transmitter_heartbeat": [
        heartbeat(3, 84), heartbeat(4, 84), heartbeat(98, 84), heartbeat(1, 85), heartbeat(3, 83),
        bytes.fromhex("010000075F"), bytes.fromhex("020000075F"),
    ],
    # Records: kind and gateway, then a heartbeat payload (0), changes of the last one (1), relay data
    # verbatim (2) or a write of other code into the tree (3).
    "transmitter_device": [
        bytes([0x00, 0xC4, 0, 84]) + heartbeat(3, 84),
        bytes([0x10, 0xB9, 0x22, 85]) + heartbeat(1, 85) + bytes([0x01, 0xB9, 0x22, 0, 0x25, 0xBA, 0x22, 0]),
        bytes([0x01, 0xC4, 0, 0, 0x05, 0xC0, 0, 0, 0xE9, 0xC1, 0, 1, 4, 0x33, 0xC1, 0xC2, 0, 1, 77, 0x10]),
        bytes([0x01, 0xC4, 0, 0, 0x03, 0, 0x21, 5, 0x01, 0xC4, 0, 0, 0x03, 2, 0x30, 0, 0x01, 0xC4, 0, 0,
               0x03, 3, 0, 9, 0x01, 0xC4, 0, 1, 50, 0x41]),
        bytes([0x02, len(identify) + 4, 0x01, 0xC4]) + identify + b"\0\0" + bytes([0x00, 0xC4, 0, 84]) + heartbeat(98, 84),
        bytes([0x00, 0xC4, 0, 84]) + heartbeat(3, 84) + bytes([0x01, 0xC4, 0, 2, 79, 0, 80, 0]),
        bytes([0x01, 0xC4, 0, 0, 0x00, 0, 0, 0, 0x00, 0x80, 0x18, 3, 0x32, 0x01, 0x41]),
    ],
}

def rezize_stream(selector, split, text):
    return bytes([selector]) + struct.pack(">H", split) + text


def sample(fields):
    return b" ".join(b"%03d" % (60 + i) for i in range(fields))


rezize_reports = [
    b"< REP MODEL {AD4Q} >< REP QUADVERSITY_MODE ON >",
    b"< REP 1 AUDIO_GAIN 030 >< REP 2 AUDIO_GAIN 012 >",
    b"< REP 1 CHAN_NAME {Lead} >\r\n< REP DEVICE_ID {FOH} >",
    b"< REP 1 SLOT_TX_DEVICE_ID 3 {Vox1} >< REP 1 SLOT_STATUS 3 EMPTY >< REP 1 TX_DEVICE_ID {Vox1} >",
    b"< REP 1 SLOT_TX_MODEL 3 AD2 >< REP 1 SLOT_STATUS 3 LINKED.ACTIVE >< REP 1 FREQUENCY 0560375 >",
    b"< REP 2 RSSI 1 080 >< REP 2 TX_MUTE_MODE_STATUS ON >< REP ERR >< REP 1 ERR >",
    b"< SAMPLE 1 ALL " + sample(9) + b" >< SAMPLE 3 ALL " + sample(22) + b" >",
    b"< SAMPLE 2 ALL " + sample(13) + b" >< SAMPLE 1 ALL " + sample(14) + b" >",
    b"< REP 1 CHAN_NAME {Le",
    b"\x00garbage >> < REP 1 AUDIO_GAIN 2 030 >",
]
corpora["rezize_reports"] = [rezize_stream(kind, 17 * i, text) for i, text in enumerate(rezize_reports)
                             for kind in (0, 1, 2, 3)]
corpora["rezize_sample"] = [rezize_stream(0x40 * (n % 4), 5 * n, sample(n)) for n in (1, 8, 9, 13, 14, 22, 23)]
corpora["rezize_sample"] += [rezize_stream(0, 3, b"255 028 080 070 AX 012 000 abc 090"),
                             rezize_stream(0, 3, b"-2147483648 1 2 3 4 5 6 7 8")]
corpora["rezize_heartbeat"] = [
    b"\x00(cid=abc-123)\n(acn-uacn=abc-123)\n(acn-fctn=AD4Q)\n(csl-esta.dmp=d:ESTA.EPI19)",
    b"\x00<Orvo>{\"name\":\"rack\"}</Orvo>(cid=R2)(acn-fctn=AD4D)",
    b"\x00(cid=K7)(acn-fctn=Orvo-KV70)",
    b"\x00(cid=R2(acn-fctn=AD4Q))(acn-fctn=AD4D)",
    b"\x00(acn-fctn=AD4Q)(cid=R2)",
]


def em_header(packet_id, requester=0, flag=0):
    return struct.pack("<IH10sI6sBI", packet_id, 0, b"", requester, b"", flag, 0)


def em_config(label=b"CH1???", squelch=5, gain=10, flags=b""):
    payload = bytearray(333)
    payload[0:4] = struct.pack("<I", 520125)
    for i in range(60):
        payload[4 + 4 * i:8 + 4 * i] = struct.pack("<I", 470000 + 25 * i)
    payload[297:303] = label
    payload[303:312] = bytes([0, 0, 0, 2, 1, gain, squelch, 1, 3])
    for offset in flags:
        payload[offset] = 1
    return bytes(payload)


def em_stream(antenna=1):
    payload = bytearray(60)
    payload[8:16] = struct.pack("<II", 470200, 557800)
    payload[16:18] = bytes([0, antenna])
    payload[25:34] = struct.pack("<HHHBBB", 812, 40000, 1234, 1, 2, 3)
    return bytes(payload)


def em_service(text=b"[servicecommand]version\r\nDevice: 3.1.4\r\n"):
    return struct.pack("<HH", 0, len(text)) + text + bytes(1031 - len(text))


def dns_name(*labels):
    return b"".join(bytes([len(label)]) + label for label in labels) + b"\0"


def dns_record(name, record_type, data, record_class=1):
    return name + struct.pack(">HHIH", record_type, record_class, 120, len(data)) + data


def mdns_answer(txt=(b"ID=a0b1c2d3e4f5", b"Model=EM3732"), port=40001, address=bytes([10, 213, 0, 2]), flags=0x8400):
    service = dns_name(b"_em373x", b"_sub", b"_sennheiser", b"_udp", b"local")
    instance = dns_name(b"EM3732-D3E4F5", b"_sennheiser", b"_udp", b"local")
    host = dns_name(b"EM3732-D3E4F5", b"local")
    answer = struct.pack(">HHHHHH", 0, flags, 0, 2, 0, 3)
    answer += dns_record(service, 12, instance)
    answer += dns_record(dns_name(b"_services", b"_dns-sd", b"_udp", b"local"), 12, dns_name(b"_sennheiser", b"_udp", b"local"))
    answer += dns_record(instance, 33, struct.pack(">HHH", 0, 0, port) + host, 0x8001)
    answer += dns_record(instance, 16, b"".join(bytes([len(s)]) + s for s in txt), 0x8001)
    answer += dns_record(host, 1, address, 0x8001)
    return answer


corpora["em373x_packet"] = [
    em_header(0x06120602) + em_config(),
    em_header(0x06120607) + em_config(b"??????", 15, 0, (317, 320, 323, 332)),
    em_header(0x06120605) + em_stream(),
    em_header(0x06120610) + em_stream(0),
    em_header(0xCA1E3774) + em_service(),
    em_header(0xCA1E3774) + em_service(b"Device: 3.1"),
    em_header(0x06120601, 0x0AD50001, 7) + em_config(flags=(319, 324, 325)),
    em_header(0x0BADF00D) + b"Z" * 64,
    em_header(0x06120602)[:30],
]
corpora["em373x_mdns"] = [
    mdns_answer(),
    mdns_answer(txt=(b"Model=EM3732", b"\xffID=abc")),
    mdns_answer(txt=(b"XID=001b66", b"Model=EM 3732-II")),
    mdns_answer(flags=0x8600),
    mdns_answer(address=bytes([10, 0])),
    mdns_answer()[:120],
    struct.pack(">HHHHHH", 0, 0x8400, 0, 0, 0, 0),
]

corpora["json_reader"] = [
    b'{"a":{"attributeType":"config","value":"CH 1","valueType":4,"requestedValue":null}}',
    b'{"b":[1,-2,9223372036854775807,470.025,1e3,-0.5e3,true,false,null],"c":{}}',
    b'[{"s":"t\\"q\\\\\\/\\b\\f\\n\\r\\t\\u00e4"},[]]',
    '{"k":"S\u00e4nger \u20ac \U0001f3a4"}'.encode("utf-8"),
    b'{"a":1,"a":2}',
    b'{"s":"\\ud83c\\udfa4","n":1e400}',
    b' [ 1 , { "x" : [ ] } ] ',
]

for target, seeds in corpora.items():
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for seed in seeds:
        name = hashlib.sha1(seed).hexdigest()[:16]
        with open(os.path.join(folder, name), "wb") as out:
            out.write(seed)
    print(target, len(seeds))
