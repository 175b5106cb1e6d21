#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

The seeds are small, well-formed files of each kind and a few near misses;
the fuzzer grows its own corpus from them. Run again after changing a seed:
    python3 fuzz/make_corpus.py
Seeds from the example competition in examples/ are added when it exists.
"""
import pathlib
from fractions import Fraction

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
CORPUS = HERE / "corpus"


def crlf(text):
    return text.replace("\n", "\r\n").encode("cp437")


PARTICIPANT = crlf("""Name: Pilot Eins
Verein: MFV Musterstadt
Start-Nr: 7
Modell: Hochdecker A
Kanal: 35
Geräusch: 82
1. Baubewertung          Punktrichter 1    2    3
-------------------------------------------------
Baupunkt 1:                           7    7.5  8
Baupunkt 2:                           6    6    6.5
Baupunkt 3:                           8    8    7
Baupunkt 4:                           5    5.5  6
Baupunkt 5:                           7    7    7
Baupunkt 6:                           9    8    8.5
Baupunkt 7:                           6    6    6
Baupunkt 8:                           7    8    7

2. Flugbewertung
             1. Durchgang   2. Durchgang   3. Durchgang
-------------------------------------------------------
""" + "".join("Flugfigur %d:%s7 7 8   8 7 7   6 7 7\n" % (i, " " * (4 if i < 10 else 3))
              for i in range(1, 14)))

COEFFICIENTS = crlf("""Baukoeffizienten
10 10 10 10 10 10 10 10
Flugkoeffizienten
5 5 5 5 5 5 5
5 5 5 5 5 5 und ein Kommentar
Baufaktor
1.5 und ein Kommentar
Flugfaktor
1
""")

INFO = crlf("""Semi-Scale Meisterschaft
Flugplatz am See
Datum 
""")


def cut_after_lines(content, count):
    lines = content.split(b"\r\n")
    return b"\r\n".join(lines[:count]) + b"\r\n"


def x87(value, significant_bits=64):
    """The 10 bytes of the x87 extended value nearest to value, low byte first,
    rounded to the given number of significant bits (40 for a Score)."""
    value = Fraction(value)
    sign = 0x8000 if value < 0 else 0
    magnitude = abs(value)
    if magnitude == 0:
        return bytes(8) + sign.to_bytes(2, "little")
    exponent = magnitude.numerator.bit_length() - magnitude.denominator.bit_length()
    while Fraction(2) ** exponent > magnitude:
        exponent -= 1
    while Fraction(2) ** (exponent + 1) <= magnitude:
        exponent += 1
    if exponent < -16382:  # below the normal range: no leading bit, exponent field 0
        significand = round(magnitude * Fraction(2) ** (16382 + 63))
        return significand.to_bytes(8, "little") + sign.to_bytes(2, "little")
    kept = round(magnitude / Fraction(2) ** (exponent - significant_bits + 1))
    significand = kept << (64 - significant_bits)
    if significand >> 64:
        significand >>= 1
        exponent += 1
    return significand.to_bytes(8, "little") + (exponent + 16383 | sign).to_bytes(2, "little")


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def run_input(options, failing_call, files):
    return bytes([options, failing_call & 0xFF, failing_call >> 8]) + b"%%%%".join(files)


def main():
    tokens = [b"7", b"+7", b"-0.5", b".5", b"5.", b".", b"1e3", b"1E+3", b"2.5E-1", b"$1F",
              b"-$10", b"-2147483648", b"2147483648", b"1,5", b"1.5x", b"-", b"E3", b"1E",
              b"1E5000", b"1E4931", b"1E4932", b"1E-4951", b"1E4998", b"1E-4998", b"0E4933",
              b"-$80000000", b"-$FFFFFFFF", b"0.1", b"12.35", b"99.95", b"1E$10",
              b"9" * 64, b"0." + b"0" * 40 + b"1E-4900"]
    for i, token in enumerate(tokens):
        write("number_token_fuzzer", "token_%02d" % i, token)

    contents = [b"", b" \t7\r\n\r\n  -2.5\x01x\r\n", b"a\rb\r\nc\r\r\nd\ne\r",
                b"ab\x1Acd 5\r\n", b"x" * 100 + b"\r\nnext\r\n", b"1 2 3 $FF 1,5 7\r\n",
                b"3" * 70 + b" 4\r\n", PARTICIPANT[:300], COEFFICIENTS]
    for i, content in enumerate(contents):
        ops = bytes(range(i, i + 40))
        write("text_input_fuzzer", "input_%02d" % i, bytes([i, len(ops)]) + ops + content)

    write("coefficient_file_fuzzer", "example", b"\x01" + COEFFICIENTS)
    write("coefficient_file_fuzzer", "empty", b"\x00")
    write("coefficient_file_fuzzer", "comma", b"\x02" + COEFFICIENTS.replace(b"1.5", b"1,5"))
    write("coefficient_file_fuzzer", "lf_only", b"\x03" + COEFFICIENTS.replace(b"\r\n", b"\n"))
    write("coefficient_file_fuzzer", "one_per_line",
          b"\x01" + crlf("k\n" + "2\n" * 8 + "h\n" + "3\n" * 13 + "h\n1.5\nh\n0.5\n"))

    write("participant_file_fuzzer", "example", b"\x02" + PARTICIPANT)
    write("participant_file_fuzzer", "key_pressed", b"\x01" + PARTICIPANT)
    write("participant_file_fuzzer", "lf_only", b"\x04" + PARTICIPANT.replace(b"\r\n", b"\n"))
    write("participant_file_fuzzer", "ends_in_build", b"\x02" + cut_after_lines(PARTICIPANT, 12))
    write("participant_file_fuzzer", "ends_in_flight", b"\x06" + cut_after_lines(PARTICIPANT, 26))
    write("participant_file_fuzzer", "no_gap_line",
          b"\x02" + PARTICIPANT.replace(b"Baupunkt 8:                           7    8    7\r\n\r\n",
                                         b"Baupunkt 8:                           7    8    7\r\n"))
    write("participant_file_fuzzer", "end_mark", b"\x02" + PARTICIPANT[:700] + b"\x1A" + PARTICIPANT[700:])

    write("info_file_fuzzer", "example", b"\x00" + INFO)
    write("info_file_fuzzer", "missing", b"\x04")
    write("info_file_fuzzer", "long_title", b"\x01" + b"T" * 100 + b"\r\nzwei\r\ndrei\r\n")
    write("info_file_fuzzer", "lf_only", b"\x02" + INFO.replace(b"\r\n", b"\n"))

    second = PARTICIPANT.replace(b"Pilot Eins", b"Pilotin Zwei").replace(b"Start-Nr: 7", b"Start-Nr: 2")
    third = PARTICIPANT.replace(b"Pilot Eins", b"Pilot Drei").replace(b"7 7 8", b"9 9 9")
    write("run_fuzzer", "three", run_input(0x0E, 0, [COEFFICIENTS, INFO, PARTICIPANT, second, third]))
    write("run_fuzzer", "one_no_info", run_input(0x11, 0, [COEFFICIENTS, b"", PARTICIPANT]))
    write("run_fuzzer", "faulty_second",
          run_input(0x2A, 0, [COEFFICIENTS, INFO, PARTICIPANT, PARTICIPANT.replace(b"7.5", b"7,5")]))
    write("run_fuzzer", "failing_call", run_input(0x0E, 40, [COEFFICIENTS, INFO, PARTICIPANT, second]))
    write("run_fuzzer", "short_write", run_input(0x8E, 60, [COEFFICIENTS, INFO, PARTICIPANT]))
    write("run_fuzzer", "no_participants", run_input(0x03, 0, [COEFFICIENTS, INFO]))

    values = ["7.5", "10", "-2.25", "123.25", "-1234.5", "9.96875", "1.5", "0.0625", "0.5",
              "1.03125", "-0.03125", "2.5", "0.25", "-0.5", "-0.25", "1.5e36", "9.99999999999999999e35",
              "999999999999999999.5", "1e-30", "3e-4951"]
    for i, text in enumerate(values):
        write("score_field_fuzzer", "value_%02d" % i, x87(Fraction(text)))
    for i, text in enumerate(["0.1", "12.35", "99.95", "1.7e38"]):
        write("score_field_fuzzer", "score_%02d" % i, x87(Fraction(text), 40))
    write("score_field_fuzzer", "negative_zero", bytes(9) + b"\x80")

    # An operation byte (0 +, 1 -, 2 *, 3 /, 11 integer conversion) and two
    # operands: a tie at the last place, a cancellation, a product among the
    # denormals, a quotient that does not end, a division by zero, an
    # overflow, an invalid operation and an integer.
    infinity = (1 << 63).to_bytes(8, "little") + (0x7FFF).to_bytes(2, "little")
    minus_infinity = infinity[:9] + b"\xFF"
    tiny = Fraction(1, 2 ** 16445)
    operations = {
        "tie": (0, x87(1), x87(Fraction(1, 2 ** 64))),
        "cancellation": (1, x87(1), x87(1 + Fraction(1, 2 ** 63))),
        "denormal_product": (2, x87(3 * tiny * 2 ** 40), x87(Fraction(5, 2 ** 41))),
        "third": (3, x87(1), x87(3)),
        "by_zero": (3, x87(-7), x87(0)),
        "overflow": (2, x87(Fraction(2 ** 64 - 1) * 2 ** (16383 - 63)), x87(2)),
        "invalid": (0, infinity, minus_infinity),
        "integer": (11, x87(-123456789), x87(0)),
    }
    for name, (operation, a, b) in operations.items():
        write("soft_extended_fuzzer", name, bytes([operation]) + a + b)

    examples = ROOT / "examples"
    if (examples / "koeff.dat").exists():
        def read(name):
            path = examples / name
            return path.read_bytes() if path.exists() else b""
        files = [read("koeff.dat"), read("q7r_info.txt")]
        for n in range(1, 4):
            if (examples / ("TEILN_%02d.dat" % n)).exists():
                files.append(read("TEILN_%02d.dat" % n))
        write("run_fuzzer", "examples", run_input(0x0E, 0, files))
        write("coefficient_file_fuzzer", "examples", b"\x01" + files[0])
        write("info_file_fuzzer", "examples", b"\x00" + files[1])
        if len(files) > 2:
            write("participant_file_fuzzer", "examples", b"\x02" + files[2])


if __name__ == "__main__":
    main()
