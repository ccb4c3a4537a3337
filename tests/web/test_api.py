"""The JSON API of `brixo95 serve` against the command line: the same bytes as calc,
table and income-tax, every error status, the limits and the graceful stop."""
import csv
import json
import os
import subprocess
import select
import signal
import socket
import time

import pytest

from server import Server, cli, read_answer, run_cli, running, stalled_table, status_of, DATA

JSON = {"Content-Type": "application/json"}
CSV = {"Content-Type": "text/csv"}


@pytest.fixture(scope="module")
def srv():
    with running() as s:
        yield s


def csv_of(case_text):
    """The CSV calc reads for one case given as (key, JSON text) pairs."""
    keys = ",".join(k for k, _ in case_text)
    values = ",".join('"' + v.strip('"').replace('"', '""') + '"' for _, v in case_text)
    return (keys + "\n" + values + "\n").encode()


def body_of(case_text):
    return ("{" + ",".join(json.dumps(k) + ":" + v for k, v in case_text) + "}").encode()


CASES = [
    # (key, JSON text) pairs: numbers are taken by their JSON text
    [("tax_class", "1"), ("gross_wage", '"4000"')],
    [("gross_wage", "5000.5"), ("tax_class", "3"), ("child_allowances", '"1,5"'), ("church_taxable", "0"),
     ("note", '"kept as it came"')],
    [("direction", '"1"'), ("tax_class", "1"), ("gross_wage", '"2364,63"'), ("fund_choice", "2")],
    [("pay_period_table", "2"), ("period_count", "3"), ("tax_class", "4"), ("gross_wage", "450"),
     ("deduction_or_addition", '"-100"')],
]


@pytest.mark.parametrize("case", CASES)
@pytest.mark.parametrize("euro", [False, True])
def test_one_case_answers_calcs_json_lines_row(srv, case, euro):
    status, headers, body = srv.request("POST", "/api/v1/calc?euro=1" if euro else "/api/v1/calc",
                                        body_of(case), JSON)
    code, line = cli("calc", "--format", "jsonl", *(["--euro"] if euro else []), stdin=csv_of(case))
    assert code == 0
    assert status == 200
    assert headers["Content-Type"] == "application/json"
    assert body == line


REFUSED = [
    # case, field, the page's message
    ('{"tax_class":"7","gross_wage":"4000"}', "tax_class", "Zulässig sind nur 0 bis 6"),
    ('{"tax_class":"9","pension_insured":"2","gross_wage":"1"}', "pension_insured", "Zulässig sind nur 0 und 1"),
    ('{"gross_wage":"4000"}', "tax_class", "Bitte die Steuerklasse eingeben"),
    ('{"tax_class":1,"gross_wage":""}', "gross_wage", "Bitte den Lohn eingeben"),
    ('{"tax_class":1,"gross_wage":"1.2,3"}', "gross_wage", "Nur 1 Komma kann eingegeben werden"),
    ('{"tax_class":1,"gross_wage":"40-0"}', "gross_wage", "Es ist nur 1 Minuszeichen am Anfang zulässig"),
    ('{"tax_class":1,"gross_wage":12345678}', "gross_wage", "zu viele Vorkommastellen oder falsche Eingabe"),
    ('{"tax_class":1,"gross_wage":"4000 DM"}', "gross_wage", "Es sind nur numerische Zeichen zulässig"),
    ('{"tax_class":1,"child_allowances":"0,25","gross_wage":1}', "child_allowances",
     "Zulässig sind nur 0 bis 12 in Schritten von 0,5"),
]


@pytest.mark.parametrize("case,field,message", REFUSED)
def test_refused_case_names_its_first_field_and_calcs_error(srv, case, field, message):
    status, _, body = srv.request("POST", "/api/v1/calc", case.encode(), JSON)
    answer = json.loads(body)
    given = json.loads(case)
    pairs = [(k, json.dumps(v)) for k, v in given.items()]
    r = run_cli("calc", "--format", "jsonl", stdin=csv_of(pairs))
    assert status == 400
    assert answer.pop("field") == field
    assert answer.pop("message") == message
    if r.returncode == 2:  # calc refuses a whole input without the column; one case says which
        assert answer["error"].startswith(field + ": no value given")
    else:
        row = json.loads(r.stdout)
        assert answer == row and list(answer) == list(row)


def input_rules():
    with open(os.path.join(os.path.dirname(__file__), "..", "data", "input_rules.csv"), newline="", encoding="utf-8") as f:
        return [r for r in csv.DictReader(f) if r["refusal"]]


# The shared table of entered values: the API refuses each with calc's words in `error`
# and the table's German words (the screens') in `message`.
@pytest.mark.parametrize("rule", input_rules(), ids=lambda r: f"{r['field']}={r['text']}")
def test_refusals_of_the_input_rules_table(srv, rule):
    case = {"tax_class": "1", "gross_wage": "4000"}
    if rule["context"]:
        name, text = rule["context"].split("=")
        case[name] = text
    case[rule["field"]] = rule["text"]
    status, _, body = srv.request("POST", "/api/v1/calc", json.dumps(case).encode(), JSON)
    answer = json.loads(body)
    assert status == 400
    assert (answer["field"], answer["error"], answer["message"]) == (
        rule["field"], rule["field"] + ": " + rule["refusal"], rule["german"])


def german_numbers():
    with open(os.path.join(os.path.dirname(__file__), "..", "data", "german_numbers.csv"), newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


# The table of German spellings as JSON strings: with ?german=1 read as calc --decimal-comma
# reads them, without as plain calc reads them (the error English, the message German);
# a JSON number keeps the form's reading.
@pytest.mark.parametrize("german", [True, False])
@pytest.mark.parametrize("row", german_numbers(), ids=lambda r: r["text"])
def test_german_spellings_read_as_calc_reads_them(srv, row, german):
    case = {"tax_class": "1", "gross_wage": row["text"]}
    status, _, body = srv.request("POST", "/api/v1/calc" + ("?german=1" if german else ""), json.dumps(case).encode(), JSON)
    options = ["--decimal-comma", "--output-delimiter", ","] if german else []
    cell = '"' + row["text"] + '"'
    code, line = cli("calc", "--format", "jsonl", *options, stdin=("tax_class,gross_wage\n1," + cell + "\n").encode())
    expected = json.loads(line)
    answer = json.loads(body)
    outcome = row["german" if german else "point"]
    if outcome[:1] == "-" or outcome[:1].isdigit():
        assert (status, code) == (200, 0)
        assert answer == expected
    else:
        assert (status, code) == (400, 1)
        assert answer["error"] == expected["error"]
        assert answer["field"] == "gross_wage"
        if outcome in ("ambiguous_point", "german_number"):
            assert answer["message"].startswith('"%s" ist ' % row["text"])


def test_a_json_number_keeps_its_reading_and_german_is_a_flag(srv):
    status, _, body = srv.request("POST", "/api/v1/calc?german=1", b'{"tax_class":1,"gross_wage":4.000}', JSON)
    _, four = cli("calc", "--format", "jsonl", stdin=b"tax_class,gross_wage\n1,4\n")
    assert status == 200 and json.loads(body)["net_wage"] == json.loads(four)["net_wage"]
    status, _, body = srv.request("GET", "/api/v1/income-tax?income=80.000&german=1")
    assert status == 200 and json.loads(body)["income"] == "80000.00"
    status, _, body = srv.request("GET", "/api/v1/income-tax?income=80.000")
    assert status == 400 and json.loads(body)["message"] == '"80.000" ist mehrdeutig: 80000 oder 80,0 schreiben'
    status, _, body = srv.request("GET", "/api/v1/income-tax?income=80000&german=ja")
    assert status == 400 and json.loads(body)["field"] == "german"
    german = srv.request("POST", "/api/v1/sheet?format=json&german=1", b'{"tax_class":"1","gross_wage":"4.000,00"}', JSON)
    plain = srv.request("POST", "/api/v1/sheet?format=json", b'{"tax_class":1,"gross_wage":4000}', JSON)
    assert german[0] == 200 and german[2] == plain[2]
    status, _, body = srv.request("POST", "/api/v1/sheet?format=json", b'{"tax_class":"1","gross_wage":"4.000"}', JSON)
    assert status == 400 and json.loads(body)["message"] == '"4.000" ist mehrdeutig: 4000 oder 4,0 schreiben'
    status, _, body = srv.request("GET", "/api/v1/table?table=9&from=5.616&to=5670&excel=1")
    assert (status, body) == (200, b"von;bis;Steuer\r\n5616;5669;0\r\n5670;5723;10\r\n")


# The contribution's one rule, 0 to 4200 and not above the gross wage, said as such.
@pytest.mark.parametrize("gross,contribution", [(9000, "-1"), (9000, "4200,01"), (300, "300.01")])
def test_a_refused_pension_contribution_says_the_rule(srv, gross, contribution):
    case = {"tax_class": 1, "gross_wage": gross, "direct_insurance_contribution": contribution}
    status, _, body = srv.request("POST", "/api/v1/pension", json.dumps(case).encode(), JSON)
    assert status == 400
    assert json.loads(body) == {
        "error": 'direct_insurance_contribution: "%s" is not accepted (0 to 4200, and not above gross_wage)' % contribution,
        "field": "direct_insurance_contribution",
        "message": "Zulässig sind 0 bis 4200 DM, höchstens der Bruttolohn"}


def test_values_that_are_neither_text_nor_number_are_refused(srv):
    status, _, body = srv.request("POST", "/api/v1/calc", b'{"tax_class":true,"gross_wage":{"a":[1]}}', JSON)
    answer = json.loads(body)
    assert status == 400
    assert answer["field"] == "tax_class"
    assert "give a string or a number" in answer["error"]


def test_array_answers_calcs_rows_in_order(srv):
    keys = ["tax_class", "gross_wage", "direction", "church_taxable"]
    rows = []
    for k in range(600):
        rows.append([str(k % 8), "%d.%02d" % (500 + 37 * k, k % 100), str(k % 5 == 0 and 1 or 0), str(k % 2)])
    body = json.dumps([dict(zip(keys, r)) for r in rows]).encode()
    status, _, answer = srv.request("POST", "/api/v1/calc?euro=1", body, JSON)
    csv_text = ",".join(keys) + "\n" + "".join(",".join(r) + "\n" for r in rows)
    code, lines = cli("calc", "--format", "jsonl", "--euro", stdin=csv_text.encode())
    expected = [json.loads(line) for line in lines.splitlines()]
    got = json.loads(answer)
    assert code == 1  # classes 7 refused
    assert status == 200
    assert got == expected
    assert [list(o) for o in got] == [list(o) for o in expected]
    assert any(o["error"] for o in got) and any(o["trials"] for o in got)


def test_array_of_cases_with_other_inputs_each(srv):
    body = b'[{"tax_class":1,"gross_wage":4000},{"gross_wage":"3000","tax_class":"3","age_relief":"1"},{"x":1}]'
    status, _, answer = srv.request("POST", "/api/v1/calc", body, JSON)
    got = json.loads(answer)
    assert status == 200
    assert [o.get("net_wage") for o in got[:2]] == [
        json.loads(cli("calc", "--format", "jsonl", stdin=csv_of(p))[1])["net_wage"]
        for p in ([("tax_class", "1"), ("gross_wage", "4000")],
                  [("gross_wage", "3000"), ("tax_class", "3"), ("age_relief", "1")])]
    assert got[2]["x"] == "1" and "names none of the case's inputs" in got[2]["error"]


def test_array_of_10000_cases_with_every_input_named(srv):
    inputs = {"direction": "0", "pay_period_table": "1", "period_count": "1", "table_kind": "1", "fund_choice": "2",
              "pension_insured": "1", "unemployment_insured": "1", "care_insured": "1", "church_taxable": "1",
              "age_relief": "0", "tax_class": "3", "child_allowances": "1,5", "tax_free_allowance": "120,00",
              "pension_payments": "0,00", "gross_wage": "", "taxable_wage": "", "insurable_wage": "",
              "deduction_or_addition": "-200,00"}
    cases = []
    for k in range(10000):
        wage = "%d,%02d" % (1000 + k, k % 100)
        cases.append(dict(inputs, gross_wage=wage, taxable_wage=wage, insurable_wage=wage))
    body = json.dumps(cases).encode()
    status, _, answer = srv.request("POST", "/api/v1/calc", body, JSON)
    table = ",".join(inputs) + "\n" + "".join(",".join('"%s"' % v for v in c.values()) + "\n" for c in cases)
    code, lines = cli("calc", "--format", "jsonl", stdin=table.encode())
    assert len(body) > 4_000_000
    assert code == 0
    assert status == 200
    assert json.loads(answer) == [json.loads(line) for line in lines.splitlines()]


def make_csv(rows):
    lines = ["name,tax_class,gross_wage,fund_choice,child_allowances"]
    for k in range(rows):
        lines.append('"Nr. %d, ""A""",%d,%d.%02d,%d,%s' % (k, k % 7, 300 + (k * 7919) % 12000, k % 100, k % 6,
                                                       '"1,5"' if k % 3 else "0"))
    return ("\n".join(lines) + "\n").encode()


@pytest.mark.parametrize("chunked", [False, True])
def test_csv_body_answers_calcs_csv(srv, chunked):
    data = make_csv(30000)
    code, expected = cli("calc", "--euro", stdin=data)
    c = srv.connection()
    if chunked:
        pieces = (data[i:i + 65536] for i in range(0, len(data), 65536))
        c.request("POST", "/api/v1/calc?euro=1", body=pieces, headers=CSV, encode_chunked=True)
    else:
        c.request("POST", "/api/v1/calc?euro=1", body=data, headers=CSV)
    r = c.getresponse()
    body = r.read()
    c.close()
    assert code == 0
    assert r.status == 200
    assert r.getheader("Transfer-Encoding") == "chunked"
    assert body == expected


def test_csv_calc_refuses_before_answering(srv):
    status, _, body = srv.request("POST", "/api/v1/calc", b"nothing,known\n1,2\n", CSV)
    assert status == 400
    answer = json.loads(body)
    assert "names none of the case's inputs" in answer["error"]
    assert answer["message"].startswith("keine Kopfzeile: die erste Zeile nennt keine Eingabe"), answer


@pytest.mark.parametrize("table,low,high,fmt", [
    (1, "4000", "4100", "csv"), (6, "100", "120,5", "jsonl"), (8, "30000", "31000", "csv"),
    (9, "0", "60000", "csv"), (10, "50000", "52000", "jsonl")])
def test_table_answers_table_commands_bytes(srv, table, low, high, fmt):
    status, headers, body = srv.request(
        "GET", "/api/v1/table?table=%d&from=%s&to=%s&format=%s" % (table, low, high, fmt))
    code, expected = cli("table", str(table), low, high, "--format", fmt)
    assert code == 0
    assert status == 200
    assert body == expected


@pytest.mark.parametrize("income,splitting", [("50000", "1"), ("50000", "0"), ("0", "0"), ("123456,78", "1")])
def test_income_tax_answers_income_tax_commands_row(srv, income, splitting):
    status, _, body = srv.request("GET", "/api/v1/income-tax?income=%s&splitting=%s" % (income, splitting))
    code, expected = cli("income-tax", *(["--splitting"] if splitting == "1" else []), income, "--format", "jsonl")
    assert code == 0
    assert status == 200
    assert body == expected


def test_settings_answer_the_funds_of_stamm_dat(srv):
    status, _, body = srv.request("GET", "/api/v1/settings")
    s = json.loads(body)
    with open(os.path.join(DATA, "Stamm.dat"), encoding="cp437") as f:
        first = f.readline().strip().split(",")
    assert status == 200
    assert [f["fund_name"] for f in s["funds"]] == [n.strip('"') for n in first[0:10:2]]
    assert [float(f["fund_rate"]) for f in s["funds"]] == [float(r) for r in first[1:10:2]]
    # The file itself, for the page's own core: the shipped Stamm.dat, saved unchanged.
    with open(os.path.join(DATA, "Stamm.dat"), "rb") as f:
        assert bytes(s["file"]) == f.read()


BIG_JSON = b"[" + b",".join([b'{"tax_class":1,"gross_wage":"4000"}'] * 250000) + b"]"

ERRORS = [
    # method, target, headers, body, status, field
    ("POST", "/api/v1/calc", JSON, b'{"tax_class":1,', 400, None),
    ("POST", "/api/v1/calc", JSON, b'"just text"', 400, None),
    ("POST", "/api/v1/calc", JSON, b"[" + b",".join([b"{}"] * 10001) + b"]", 400, None),
    ("POST", "/api/v1/calc?euro=2", JSON, b"{}", 400, "euro"),
    ("GET", "/api/v1/table?table=11&from=1&to=2", {}, None, 400, "table"),
    ("GET", "/api/v1/table?table=1&from=abc&to=2", {}, None, 400, "from"),
    ("GET", "/api/v1/table?table=1&from=1&to=2&format=xml", {}, None, 400, "format"),
    ("GET", "/api/v1/table?table=2&from=0&to=9000000", {}, None, 400, "to"),
    ("GET", "/api/v1/income-tax?income=viel", {}, None, 400, "income"),
    ("GET", "/api/v1/income-tax?income=1&splitting=ja", {}, None, 400, "splitting"),
    ("GET", "/api/v1/nothing", {}, None, 404, None),
    ("GET", "/../../etc/passwd", {}, None, 404, None),
    ("DELETE", "/api/v1/calc", {}, None, 405, None),
    ("POST", "/healthz", JSON, b"{}", 405, None),
    ("POST", "/api/v1/calc", {"Content-Type": "text/plain"}, b"{}", 415, None),
    ("POST", "/api/v1/calc", {}, b"{}", 415, None),
    ("POST", "/api/v1/calc", JSON, BIG_JSON, 413, None),
    ("POST", "/api/v1/sheet", JSON, '{"tax_class":1,"gross_wage":1,"heading":"%s"}' % ("x" * 48), 400, "heading"),
    ("POST", "/api/v1/sheet", JSON, '{"tax_class":1,"gross_wage":1,"heading":"5 \u20ac"}', 400, "heading"),
    ("POST", "/api/v1/sheet", JSON, b'{"tax_class":8,"gross_wage":1,"heading":"x"}', 400, "tax_class"),
    ("POST", "/api/v1/sheet", CSV, b"tax_class\n1\n", 415, None),
    ("POST", "/api/v1/sheet?format=xml", JSON, b'{"tax_class":1,"gross_wage":1}', 400, "format"),
    ("POST", "/api/v1/sheet?format=json", JSON, b'{"tax_class":8,"gross_wage":1}', 400, "tax_class"),
    ("POST", "/api/v1/pension", JSON, b'{"tax_class":1,"gross_wage":300,"direct_insurance_contribution":"300.01"}',
     400, "direct_insurance_contribution"),
    ("POST", "/api/v1/pension", JSON, b'{"tax_class":1,"gross_wage":9000,"direct_insurance_contribution":"4200,01"}',
     400, "direct_insurance_contribution"),
    ("POST", "/api/v1/pension", JSON, b'{"tax_class":1,"gross_wage":9000,"direct_insurance_contribution":"-1"}',
     400, "direct_insurance_contribution"),
    ("POST", "/api/v1/pension", JSON, b'{"tax_class":1,"gross_wage":9000,"direct_insurance_liable":2}',
     400, "direct_insurance_liable"),
    ("POST", "/api/v1/pension", JSON, b'{"direction":1,"tax_class":1,"gross_wage":2000}', 400, "direction"),
]


@pytest.mark.parametrize("method,target,headers,body,status,field", ERRORS,
                         ids=[f"{e[0]} {e[1][:40]} {e[4]}" for e in ERRORS])
def test_errors_answer_json_with_status_and_field(srv, method, target, headers, body, status, field):
    got, h, answer = srv.request(method, target, body.encode() if isinstance(body, str) else body, headers)
    e = json.loads(answer)
    assert got == status
    assert e["error"]
    assert e.get("field") == field
    # every error in English and in German
    assert e["message"] and e["message"] != e["error"], e
    assert h["Content-Security-Policy"] == "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'"
    assert h["X-Content-Type-Options"] == "nosniff"
    assert "Access-Control-Allow-Origin" not in h
    if status == 405:
        assert h["Allow"] in ("GET, HEAD", "POST")
    if b"parse error" in answer:
        assert e["position"] == 16


PENSION = [
    # contribution, liable, figures as the savings window shows them (worked out by hand:
    # 200 DM bear 15 % flat wage tax 30.00, 7.5 % of it 2.25 surcharge, 7 % of it 2.10
    # church tax: 34.35; nothing paid in saves nothing)
    ("200", "0", {"direct_insurance_contribution": "200.00", "flat_taxes": "34.35"}),
    ("0", "0", {"tax_advantage": "0.00", "payout_difference": "0.00", "effective_cost": "0.00"}),
    ("4000", "1", {"direct_insurance_contribution": "4000.00"}),
]


@pytest.mark.parametrize("contribution,liable,figures", PENSION)
def test_pension_comparison_figures(srv, contribution, liable, figures):
    case = {"tax_class": "1", "gross_wage": "4000", "direct_insurance_contribution": contribution,
            "direct_insurance_liable": liable}
    status, _, body = srv.request("POST", "/api/v1/pension", json.dumps(case).encode(), JSON)
    got = json.loads(body)
    base = json.loads(cli("calc", "--format", "jsonl", stdin=b"tax_class,gross_wage\n1,4000\n")[1])
    assert status == 200
    assert {k: got[k] for k in figures} == figures
    assert got["payout_without_direct_insurance"] == base["payout"]
    assert float(got["effective_cost"]) == pytest.approx(float(got["payout_difference"]) + float(got["flat_taxes"]))
    with_pension = got["with_direct_insurance"]
    assert float(with_pension["gross_wage"]) == 4000 - float(contribution)
    # Liable to social insurance: the contributions stay those of the whole wage.
    same = with_pension["health_contribution"] == base["health_contribution"]
    assert same == (liable == "1" or contribution == "0")


RESULTS = ["wage_tax", "solidarity_surcharge", "church_tax", "health_contribution", "pension_contribution",
           "unemployment_contribution", "care_contribution", "chamber_contribution", "net_wage", "payout"]


@pytest.mark.parametrize("case", [c for c in CASES if "note" not in dict(c)])  # the sheet takes inputs only
def test_sheet_figures_are_the_printed_column(srv, case):
    status, _, body = srv.request("POST", "/api/v1/sheet?format=json", body_of(case), JSON)
    assert status == 200
    got, row = json.loads(body), json.loads(cli("calc", "--format", "jsonl", stdin=csv_of(case))[1])
    typed = {k: v.strip('"').replace(",", ".") for k, v in case}
    # the gross wage the sheet prints: the one found from net to gross, else the typed one
    gross = row.get("found_gross") or "%.2f" % float(typed["gross_wage"])
    assert got == {"gross_wage": gross, **{k: row[k] for k in RESULTS},
                   "deduction_or_addition": "%.2f" % float(typed.get("deduction_or_addition", 0))}


def plain_numbers():
    """Typed allowances and the form the sheet prints them in (shared with the other faces)."""
    with open(os.path.join(os.path.dirname(__file__), "..", "data", "plain_numbers.csv"), newline="",
              encoding="utf-8") as f:
        return [(row["allowance"], row["printed"]) for row in csv.DictReader(f)]


@pytest.mark.parametrize("allowance, printed", plain_numbers())
def test_sheet_prints_an_allowance_in_its_shortest_form(srv, allowance, printed):
    case = {"tax_class": "1", "gross_wage": "4000", "tax_free_allowance": allowance}
    status, _, pdf = srv.request("POST", "/api/v1/sheet", json.dumps(case).encode(), JSON)
    assert status == 200
    text = subprocess.run(["pdftotext", "-layout", "-", "-"], input=pdf, capture_output=True, check=True).stdout.decode()
    # the PDF's text keeps the words of the line, not all its blanks
    lines = [line.split("NETTOLOHN")[0] for line in text.splitlines() if line.startswith("Steuerfreibetrag :")]
    assert [line.rstrip() for line in lines] == ["Steuerfreibetrag :" + printed.rstrip()]


def test_chunked_json_past_the_limit_is_413(srv):
    c = srv.connection()
    c.request("POST", "/api/v1/calc", body=iter([BIG_JSON]), headers=JSON, encode_chunked=True)
    r = c.getresponse()
    assert r.status == 413
    c.close()


def test_garbage_gets_400_and_the_server_goes_on(srv):
    for junk in [b"\x00\xff\r\n\r\n", b"GET / HTTP/9.9\r\n\r\n", b"GET /" + b"a" * 40000 + b" HTTP/1.1\r\n\r\n",
                 b"POST /api/v1/calc HTTP/1.1\r\nContent-Length: -5\r\n\r\n"]:
        with socket.create_connection(("127.0.0.1", srv.port), timeout=15) as s:
            s.sendall(junk)
            answer = s.recv(4096)
            assert answer == b"" or answer.startswith(b"HTTP/1.1 4")
    assert srv.request("GET", "/healthz")[2] == b"ok"


def post_head(length, target="/api/v1/calc", kind="text/csv"):
    return ("POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n"
            % (target, kind, length)).encode()


def test_heavy_work_beyond_the_places_is_503_with_retry_after():
    with running() as srv:
        stalled = []
        try:
            for _ in range(64):
                stalled.append(stalled_table(srv.port))
                if status_of(stalled[-1]) != 200:
                    break
            else:
                pytest.fail("64 large requests at once were all taken")
            answer = read_answer(stalled[-1])
            assert answer.startswith(b"HTTP/1.1 503")
            assert b"Retry-After: 1" in answer
            # Light requests are still answered.
            assert srv.request("GET", "/healthz")[0] == 200
        finally:
            for s in stalled:
                s.close()


def test_50_mib_body_is_413_and_the_server_goes_on(srv):
    with socket.create_connection(("127.0.0.1", srv.port), timeout=60) as s:
        s.sendall(post_head(50 << 20, kind="application/json"))
        block = b" " * (1 << 20)
        answer = b""
        for _ in range(50):
            try:
                s.sendall(block)
            except (BrokenPipeError, ConnectionResetError):
                break
            if select.select([s], [], [], 0)[0]:
                answer = read_answer(s)
                break
        if not answer:
            answer = read_answer(s)
        assert answer.startswith(b"HTTP/1.1 413")
    with socket.create_connection(("127.0.0.1", srv.port), timeout=60) as s:
        s.sendall(post_head(70 << 20))
        assert read_answer(s).startswith(b"HTTP/1.1 413")
    assert srv.request("GET", "/healthz")[2] == b"ok"


def raise_file_limit(need):
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < need:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(need, soft)), hard))


def test_thousand_idle_connections_do_not_delay_a_request_and_are_closed():
    raise_file_limit(4096)
    with running() as srv:
        idle = [socket.create_connection(("127.0.0.1", srv.port)) for _ in range(1000)]
        try:
            status, _, body = srv.request("POST", "/api/v1/calc", b'{"tax_class":1,"gross_wage":4000}', JSON)
            assert status == 200 and json.loads(body)["net_wage"] == "2364.63"
            # Clients that send nothing are closed by the server (within about 10 s).
            deadline = time.monotonic() + 30
            open_ones = list(idle)
            while open_ones and time.monotonic() < deadline:
                ready = select.select(open_ones, [], [], 1)[0]
                for s in ready:
                    try:
                        if s.recv(1) == b"":
                            open_ones.remove(s)
                    except ConnectionResetError:
                        open_ones.remove(s)
            assert not open_ones
        finally:
            for s in idle:
                s.close()


def test_client_sending_a_byte_a_second_is_closed(srv):
    request = b"GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + b"a" * 100
    with socket.create_connection(("127.0.0.1", srv.port)) as s:
        closed = False
        for k in range(30):
            try:
                s.sendall(request[k:k + 1])
            except (BrokenPipeError, ConnectionResetError):
                closed = True
                break
            if select.select([s], [], [], 1)[0]:
                try:
                    closed = s.recv(4096) == b""
                except ConnectionResetError:
                    closed = True
                break
        assert closed


def test_graceful_stop_finishes_the_request_in_flight():
    data = make_csv(20000)
    _, expected = cli("calc", stdin=data)
    with running() as srv:
        idle = socket.create_connection(("127.0.0.1", srv.port))
        busy = socket.create_connection(("127.0.0.1", srv.port))
        busy.sendall(post_head(len(data)) + data[:1000])
        time.sleep(0.5)
        srv.proc.send_signal(signal.SIGTERM)
        time.sleep(0.5)
        busy.sendall(data[1000:])
        busy.settimeout(30)
        answer = b""
        while True:
            piece = busy.recv(1 << 16)
            if not piece:
                break
            answer += piece
        idle.settimeout(15)
        assert idle.recv(1) == b""
        assert srv.proc.wait(timeout=30) == 0
        head, _, chunked = answer.partition(b"\r\n\r\n")
        assert head.startswith(b"HTTP/1.1 200")
        body, rest = b"", chunked
        while True:
            size_line, _, rest = rest.partition(b"\r\n")
            size = int(size_line, 16)
            if size == 0:
                break
            body += rest[:size]
            rest = rest[size + 2:]
        assert body == expected
        with pytest.raises(OSError):
            socket.create_connection(("127.0.0.1", srv.port), timeout=5)


@pytest.mark.parametrize("sig", [signal.SIGINT, signal.SIGTERM])
def test_signals_stop_with_status_0(sig):
    with running() as srv:
        assert srv.stop(sig) == 0
        assert "stopped" in "".join(srv.said)


def test_where_it_listens_and_the_warning_for_other_addresses():
    with running() as srv:
        assert srv.url == "http://127.0.0.1:%d/" % srv.port
        assert "warning" not in "".join(srv.said)
    with running("--bind", "0.0.0.0") as srv:
        said = "".join(srv.said)
        assert "warning" in said and "no authentication" in said


def test_allow_origin_lets_that_origin_only():
    with running("--allow-origin", "https://kanzlei.example") as srv:
        _, h, _ = srv.request("GET", "/api/v1/settings", headers={"Origin": "https://kanzlei.example"})
        assert h["Access-Control-Allow-Origin"] == "https://kanzlei.example"
        _, h, _ = srv.request("GET", "/api/v1/settings", headers={"Origin": "https://other.example"})
        assert "Access-Control-Allow-Origin" not in h
        status, h, _ = srv.request("OPTIONS", "/api/v1/calc", headers={"Origin": "https://kanzlei.example"})
        assert status == 204 and h["Access-Control-Allow-Methods"] == "POST"


def test_missing_settings_stop_the_start():
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory() as empty:
        r = subprocess.run([os.environ["BRIXO95"], "serve", "--port", "0"], cwd=empty, capture_output=True, text=True,
                           timeout=30)
    assert r.returncode == 2
    assert r.stderr.startswith("brixo95: no settings")


@pytest.mark.parametrize("case", [c for c in CASES if "note" not in dict(c)])
def test_explain_answers_the_proof_of_explain(srv, case):
    status, headers, body = srv.request("POST", "/api/v1/explain", body_of(case), JSON)
    assert status == 200
    assert headers["Content-Type"] == "application/json"
    args = [k + "=" + v.strip('"') for k, v in case]
    code, text = cli("explain", "--format", "json", *args)
    assert code == 0
    assert json.loads(body) == json.loads(text)
    row = json.loads(cli("calc", "--format", "jsonl", stdin=csv_of(case))[1])
    assert {k: json.loads(body)["result"][k] for k in RESULTS} == {k: row[k] for k in RESULTS}


def test_explain_refuses_as_calc_does(srv):
    status, _, body = srv.request("POST", "/api/v1/explain", b'{"tax_class":9,"gross_wage":4000}', JSON)
    assert status == 400
    assert json.loads(body)["field"] == "tax_class"


def test_explain_under_the_pages_changed_settings_is_explain_with_that_stamm_dat(srv, tmp_path):
    # The church tax rate and the first fund's rate changed, as the page's settings send them.
    body = b'{"tax_class":1,"gross_wage":"4000","settings":{"church_tax_rate":"8","funds":[{"fund_rate":"14.9"}]}}'
    status, _, answer = srv.request("POST", "/api/v1/explain", body, JSON)
    assert status == 200, answer
    stamm = tmp_path / "Stamm.dat"
    stamm.write_bytes(b'"AOK",14.9,"BKK",12.8,"IKK",13.2,"DAK",13.6,"BEK",13.5,1\r\n8,7,.15,1000,20,1,0\r\n')
    done = subprocess.run([os.environ["BRIXO95"], "explain", "--stamm", str(stamm), "--format", "json", "tax_class=1",
                           "gross_wage=4000"], capture_output=True, text=True, check=True)
    assert json.loads(answer) == json.loads(done.stdout)
    assert json.loads(answer) != json.loads(cli("explain", "--format", "json", "tax_class=1", "gross_wage=4000")[1])


def test_sheet_with_explain_carries_the_proof_pages(srv):
    body = b'{"tax_class":1,"gross_wage":4000,"heading":"Muster"}'
    pages = {}
    for explain in ("0", "1"):
        status, headers, pdf = srv.request("POST", "/api/v1/sheet?explain=" + explain, body, JSON)
        assert status == 200 and headers["Content-Type"] == "application/pdf"
        pages[explain] = subprocess.run(["pdftotext", "-layout", "-", "-"], input=pdf, capture_output=True).stdout.decode()
    assert "Berechnungsnachweis" not in pages["0"]
    assert pages["1"].startswith(pages["0"].rstrip("\f"))
    assert "Seite 1 von" in pages["1"] and "2.364,63 DM" in pages["1"]
    status, _, answer = srv.request("POST", "/api/v1/sheet?explain=2", body, JSON)
    assert status == 400 and json.loads(answer)["field"] == "explain"
