"""End-to-end runs of the command-line host against the embedded demo database.

Each test gets its own copy of a freshly created demo database, runs the
real program and reads what it wrote: JSON, CSV or text, and the exit code.
Terminal behaviour (prompting, fitting the width, escaping) runs under a
pseudo-terminal of a known size.
"""
import atexit
import csv
import fcntl
import io
import json
import os
import pty
import re
import select
import shutil
import signal
import sqlite3
import struct
import subprocess
import tempfile
import termios
import threading
import time
import unicodedata
import unittest

CLI = os.environ.get("QUILLMERE_CLI", "build/app/quillmere")
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ESC_SEQUENCE = "\x1b]0;pwned\x07\x1b[2J"

_pristine = None


def pristine_database():
    """One demo database per run, made by the host itself; tests copy it."""
    global _pristine
    if _pristine is None:
        d = tempfile.mkdtemp(prefix="quillmere-cli-")
        atexit.register(shutil.rmtree, d, True)
        _pristine = os.path.join(d, "demo.db")
        subprocess.run([CLI, "create-db", _pristine], check=True, capture_output=True, stdin=subprocess.DEVNULL)
    return _pristine


def on_pty(argv, env, columns=80, answer=None, timeout=20):
    """Runs argv on a pseudo-terminal of the given width; returns (exit code,
    everything it wrote). answer is typed once when that prompt appears."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    seen, answered, status = b"", False, None
    deadline = time.time() + timeout
    while time.time() < deadline:
        if select.select([fd], [], [], 0.2)[0]:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            seen += chunk
        if answer and not answered and answer in seen:
            os.write(fd, b"\r")
            answered = True
        done, st = os.waitpid(pid, os.WNOHANG)
        if done:
            status = st
            break
    else:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        raise AssertionError(f"{argv} did not finish on the terminal; it wrote:\n{seen!r}")
    while select.select([fd], [], [], 0.1)[0]:
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
    os.close(fd)
    return os.waitstatus_to_exitcode(status), seen.decode("utf-8", "replace")


class Host(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.db = os.path.join(self.dir.name, "inventory.db")
        shutil.copy(pristine_database(), self.db)
        self.connect = "Provider=SQLite;Data Source=" + self.db
        self.env = {k: v for k, v in os.environ.items() if k != "QUILLMERE_CONNECT"}
        self.env.update(HOME=self.dir.name, XDG_DATA_HOME=self.dir.name, QUILLMERE_CONNECT=self.connect)

    def tearDown(self):
        self.dir.cleanup()

    def run_cli(self, *args, expect=0, env=None, cwd=None):
        argv = [CLI] + [a if isinstance(a, bytes) else str(a) for a in args]
        p = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, env=env or self.env,
                           cwd=cwd or self.dir.name)
        out, err = p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")
        if expect is not None:
            self.assertEqual(p.returncode, expect, f"{argv}\nstdout:\n{out}\nstderr:\n{err}")
        return p.returncode, out, err

    def json(self, *args, expect=0):
        return json.loads(self.run_cli("--json", *args, expect=expect)[1])

    def sql(self, statement, *params):
        with sqlite3.connect(self.db) as c:
            c.execute(statement, params)


POSTING = ["--hosp-num", "0004512", "--id-num", "260101", "--item-id", "CTX1G", "--trans-date", "2026-12-22",
           "--user-id", "pharm.cruz", "--dosage-id", "Q8H", "--request-by-id", "rn.santos", "--location-id", "20",
           "--target-location-id", "NS3", "--room-id", "301"]
PROCESS = ["process"] + POSTING + ["--ref-num", "RF-7001", "--quantity", "3", "--quantity-issued", "3",
                                   "--quantity-rec", "0", "--amount", "255", "--request-num", "RQ-5230"]
STOCK_CARD = ["stock-card"] + POSTING + ["--ref-num", "PH10460", "--quantity", "2", "--quantity-rec", "0",
                                         "--amount", "170", "--shift", "1", "--post-or-return", "-1"]


def with_option(line, option, value):
    """The command line with one option's value replaced."""
    line = list(line)
    line[line.index(option) + 1] = value
    return line


class LookupTest(Host):
    def test_the_default_lookup_is_one_screen_and_all_gives_the_whole_record(self):
        r = self.json("lookup", "AMX500", "--location", "20", "--no-prompt")
        self.assertEqual(self.json("lookup", "AMX500", "-l", "20", "--no-prompt"), r)
        self.assertEqual((r["Found"], r["DrugCode"], r["LocationCode"], r["LocationName"]),
                         (True, "AMX500", "20", "Main Pharmacy"))
        self.assertGreater(r["StockOnHand"], 0)
        self.assertRegex(r["ExpiryDate"], r"^\d{4}-\d\d-\d\d$")
        # AMX500 is nearly expiring: --no-prompt did not ask for the warning, so none is claimed.
        self.assertEqual((r["GenericName"], r["Classification"], r["Warnings"]), ("Amoxicillin", "Medicines", None))
        text = self.run_cli("lookup", "AMX500")[1].splitlines()
        self.assertLessEqual(len(text), 24)
        self.assertIn("ExpiryDate       " + r["ExpiryDate"], text)

        full = self.json("lookup", "AMX500", "--all", "--no-prompt")
        self.assertEqual(full["Invent"]["Location"]["LocationCode"], "20")
        self.assertEqual(full["Generic"]["GenericName"], full["GenericName"])
        self.assertEqual(full["Classification"]["ClassificationCode"], full["ItemClassification"])
        self.assertEqual(full["Invent"]["ExpiryDate"], r["ExpiryDate"])
        full_text = self.run_cli("lookup", "AMX500", "--all")[1]
        self.assertNotRegex(full_text, r"\b\d{1,2}/\d{1,2}/\d{4}\b", "a date in another form than ISO 8601")

    def test_each_warning_of_the_demo_pharmacy_comes_as_a_json_array(self):
        cases = {"AMX500": "Drug is nearly expiring.", "PHT100": "Drug has expired.",
                 "ATV20": "Drug is below stock level."}
        for item, text in cases.items():
            with self.subTest(item=item):
                _, out, err = self.run_cli("--json", "lookup", item)
                self.assertEqual(json.loads(out)["Warnings"], [text])
                self.assertIn(text, err)

    def test_no_prompt_says_the_warnings_were_not_asked_for_not_that_there_are_none(self):
        for extra in ([], ["--all"]):
            with self.subTest(extra=extra):
                self.assertEqual(self.json("lookup", "HEPB", *extra)["Warnings"], ["Drug has expired."])
                self.assertIsNone(self.json("lookup", "HEPB", "--no-prompt", *extra)["Warnings"])
                _, out, err = self.run_cli("lookup", "HEPB", "--no-prompt", *extra)
                self.assertRegex(out, r"\nWarnings +not asked for \(--no-prompt\)\n")
                self.assertNotIn("(none)", out)
                self.assertEqual(err, "")

    def test_an_item_without_stock_at_the_location_shows_no_values_of_an_empty_stock_record(self):
        stock_fields = ["LocationCode", "LocationName", "StockOnHand", "MinStockLevel", "SellingPriceIn",
                        "SellingPriceOut", "ExpiryDate"]
        # IVC20 is stocked in the supply room (30) only; 99 is no location.
        for location, stocked in [("30", True), ("20", False), ("99", False)]:
            with self.subTest(location=location):
                r = self.json("lookup", "IVC20", "-l", location)
                text = self.run_cli("lookup", "IVC20", "-l", location)[1]
                self.assertEqual((r["Found"], r["FoundInvent"], r["GenericName"]), (True, stocked, "Intravenous Cannula"))
                if stocked:
                    self.assertEqual(r["LocationCode"], location)
                    self.assertGreater(r["StockOnHand"], 0)
                    self.assertIn("ExpiryDate       " + r["ExpiryDate"], text)
                    self.assertNotIn("not stocked", text)
                else:
                    self.assertEqual({k: r[k] for k in stock_fields}, dict.fromkeys(stock_fields))
                    self.assertIn("not stocked at location " + location, text)
                    for shown in ["1899-12-30", "StockOnHand", "SellingPrice", "ExpiryDate"]:
                        self.assertNotIn(shown, text)
        full = self.json("lookup", "IVC20", "--all")
        self.assertEqual((full["FoundInvent"], full["Invent"]["ExpiryDate"]), (False, "1899-12-30"))

    def test_an_unknown_item_is_not_found_with_its_own_exit_code(self):
        r = self.json("lookup", "NOSUCH", expect=3)
        self.assertEqual(r, {"Found": False, "DrugCode": "NOSUCH", "Location": "20"})

    def test_a_number_that_is_not_finite_is_null_in_json_and_spelt_out_for_people(self):
        self.sql("UPDATE tbStock SET OnHand = 9e999 WHERE DrugCode = 'AMX500' AND LocationCode = '20'")
        r = self.json("lookup", "AMX500", "--no-prompt")
        self.assertIsNone(r["StockOnHand"])
        self.assertIn("StockOnHand      Infinity", self.run_cli("lookup", "AMX500", "--no-prompt")[1])


class ListsTest(Host):
    LISTS = [("profile", "260101"), ("profile", "260101", "--item", "CTX1G"),
             ("profile-generic", "260101", "31"), ("unit-dose", "260101"),
             ("charge-slips", "260101"), ("charge-slips", "260101", "--csr"),
             ("posted", "260101"), ("posted", "260101", "--csr"), ("pending", "260101", "NS3")]

    def test_the_cases_cover_every_list_command_the_help_names(self):
        lists = {name for name, text in command_help() if "--columns" in text}
        self.assertEqual({args[0] for args in self.LISTS}, lists,
                         "a list command (its help offers --columns) needs a case in ListsTest.LISTS")

    def test_every_list_in_json_and_csv_with_every_column_and_iso_dates(self):
        for args in self.LISTS:
            with self.subTest(args=args):
                t = self.json(*args)
                self.assertEqual(t["count"], len(t["rows"]))
                self.assertGreater(t["count"], 0)
                for row in t["rows"]:
                    self.assertEqual(list(row), t["columns"])
                rows = list(csv.reader(io.StringIO(self.run_cli(*args, "--csv")[1])))
                self.assertEqual(rows[0], t["columns"])
                self.assertEqual(len(rows) - 1, t["count"])
                for name in t["columns"]:
                    if name.endswith("Date") or name.endswith("At"):
                        for value in [r[name] for r in t["rows"] if r[name]]:
                            self.assertRegex(value, r"^\d{4}-\d\d-\d\d( \d\d:\d\d:\d\d)?$", name)

    def test_json_keys_are_unique_where_names_repeat_or_are_missing_so_no_value_is_lost(self):
        # (body of Drug_ListUnitDose, --columns, the keys of "columns" and of every row)
        cases = [("SELECT d.DrugCode, s.DrugCode, s.LocationCode, d.DrugName FROM tbDrug d JOIN tbStock s "
                  "ON s.DrugCode = d.DrugCode WHERE ?1 <> '' ORDER BY 1, 3 LIMIT 3", None,
                  ["DrugCode", "DrugCode_2", "LocationCode", "DrugName"]),
                 # Unnamed columns, and names the made keys would otherwise take.
                 ("SELECT 'a' AS x, 'b' AS \"\", 'c' AS x, 'd' AS x_2, 'e' AS Column2, ?1 AS \"\"", None,
                  ["x", "Column2_2", "x_3", "x_2", "Column2", "Column6"]),
                 ("SELECT ?1 AS IdNum, 'CTX1G' AS DrugCode", "DrugCode,IdNum,drugcode",
                  ["DrugCode", "IdNum", "DrugCode_2"])]
        for body, columns, keys in cases:
            with self.subTest(body=body, columns=columns):
                self.sql("UPDATE procedures SET body = ? WHERE name = 'Drug_ListUnitDose'", body)
                line = ["unit-dose", "260101"] + (["--columns", columns] if columns else [])
                t = self.json(*line)
                self.assertEqual(t["columns"], keys)
                self.assertGreater(t["count"], 0)
                # Every value is there, in the order CSV has them.
                values = list(csv.reader(io.StringIO(self.run_cli(*line, "--csv")[1])))[1:]
                self.assertEqual([list(row) for row in t["rows"]], [keys] * t["count"])
                self.assertEqual([list(row.values()) for row in t["rows"]], values)

    def test_people_see_a_default_column_set_and_columns_chooses_others(self):
        every = self.json("profile", "260101")["columns"]
        header = self.run_cli("profile", "260101")[1].splitlines()[0].split()
        self.assertLess(len(header), len(every))
        self.assertTrue(set(header) <= set(every))
        cases = [("DrugCode,Route", ["DrugCode", "Route"]), ("route,drugcode", ["Route", "DrugCode"]),
                 ("all", every)]
        for wanted, expected in cases:
            with self.subTest(columns=wanted):
                self.assertEqual(self.run_cli("profile", "260101", "--columns", wanted)[1].splitlines()[0].split(),
                                 expected)
                self.assertEqual(self.json("profile", "260101", "--columns", wanted)["columns"], expected)
                self.assertEqual(next(csv.reader(io.StringIO(
                    self.run_cli("profile", "260101", "--csv", "--columns", wanted)[1]))), expected)

    def test_people_see_an_aligned_table_with_a_row_count(self):
        lines = self.run_cli("pending", "260101", "NS3")[1].splitlines()
        header, rule, rows, count = lines[0], lines[1], lines[2:-1], lines[-1]
        starts = [i for i in range(len(rule)) if rule[i] == "-" and (i == 0 or rule[i - 1] == " ")]
        self.assertEqual(starts[1], header.index("RequestNum"))
        for row in rows:
            self.assertEqual(row[starts[1] - 2:starts[1]], "  ", row)
            self.assertNotEqual(row[starts[1]], " ", row)
        self.assertEqual(count, "(%d rows)" % len(rows))

    def test_long_cells_are_cut_to_the_terminal_and_never_when_piped(self):
        def drawn(line):  # the columns a terminal draws the line in
            return sum(0 if unicodedata.combining(c) else 2 if unicodedata.east_asian_width(c) in "WF" else 1
                       for c in line)
        # Latin letters, and letters that take two columns each.
        remarks = ["Give slowly over thirty minutes, watch for a rash, and call the physician " * 2,
                   "\u9759\u8109\u6ef4\u6ce8\u4e09\u5341\u5206\u949f\uff0c\u6ce8\u610f\u76ae\u75b9 \U0001F48A "
                   "\uc8fc\uc758 " * 4]
        for remark in remarks:
            self.sql("UPDATE tbMedicationProfile SET Remarks = ? WHERE IdNum = '260101'", remark)
            for width in (60, 100):
                with self.subTest(remark=remark[:10], width=width):
                    code, out = on_pty([CLI, "profile", "260101"], self.env, columns=width)
                    self.assertEqual(code, 0, out)
                    lines = out.replace("\r\n", "\n").splitlines()
                    self.assertTrue(all(drawn(line) <= width for line in lines), lines)
                    self.assertIn("\u2026", out)
            piped = self.run_cli("profile", "260101")[1]
            self.assertIn(remark.strip(), piped)
            self.assertNotIn("\u2026", piped)

    def test_item_and_ref_list_only_what_they_name(self):
        # (command line, the whole list it narrows, what every row it keeps holds)
        cases = [
            (["posted", "260101", "--item", "CTX1G"], ["posted", "260101"], {"DrugCode": "CTX1G"}),
            (["posted", "260101", "--ref", "PH10448"], ["posted", "260101"], {"RefNum": "PH10448"}),
            (["posted", "260101", "--item", "CTX1G", "--ref", "PH10448"], ["posted", "260101"],
             {"DrugCode": "CTX1G", "RefNum": "PH10448"}),
            (["posted", "260101", "--option", "2", "--item", "AMX500"], ["posted", "260101"], {"DrugCode": "AMX500"}),
            (["posted", "260101", "--csr", "--item", "IVC20"], ["posted", "260101", "--csr"], {"DrugCode": "IVC20"}),
            (["charge-slips", "260101", "--ref", "PH10431"], ["charge-slips", "260101"], {"RefNum": "PH10431"}),
        ]
        for args, whole, wanted in cases:
            with self.subTest(args=args):
                every = self.json(*whole)["rows"]
                expected = [r for r in every if all(r[k] == v for k, v in wanted.items())]
                self.assertTrue(0 < len(expected) < len(every), "the demo data does not show the filter")
                self.assertEqual(self.json(*args)["rows"], expected)

    def test_an_empty_item_or_ref_is_refused_not_taken_for_the_whole_list(self):
        # A script's variable that came out empty: (command line, the option named)
        cases = [(["posted", "260101", "--item", ""], "--item"), (["posted", "260101", "--ref="], "--ref"),
                 (["posted", "260101", "--item", "CTX1G", "--ref", ""], "--ref"),
                 (["posted", "260101", "--option", "1", "--item="], "--item"),
                 (["posted", "260101", "--csr", "--ref", ""], "--ref"),
                 (["charge-slips", "260101", "--ref", ""], "--ref"),
                 (["charge-slips", "260101", "--csr", "--ref="], "--ref"),
                 (["profile", "260101", "--item", ""], "--item")]
        for args, option in cases:
            with self.subTest(args=args):
                _, out, err = self.run_cli(*args, expect=2)
                self.assertEqual(out, "")
                self.assertIn("quillmere %s: %s is empty: give " % (args[0], option), err)
                usage = json.loads(self.run_cli("--json", *args, expect=2)[2])["error"]
                self.assertEqual((usage["kind"], usage["command"]), ("usage", args[0]))
                self.assertIn(option + " is empty", usage["message"])

    def test_an_option_code_that_leaves_out_a_given_filter_is_refused(self):
        cases = [
            (["posted", "260101", "--option", "1", "--item", "CTX1G"], "--option 1 does not filter on --item"),
            (["posted", "260101", "--option", "3", "--item", "CTX1G"], "--option 3 does not filter on --item"),
            (["posted", "260101", "--csr", "--option", "2", "--item", "IVC20", "--ref", "C4398C"],
             "--option 2 does not filter on --ref"),
            (["charge-slips", "260101", "--option", "1", "--ref", "PH10431"], "--option 1 does not filter on --ref"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                _, out, err = self.run_cli(*args, expect=2)
                self.assertEqual(out, "")
                self.assertIn(message, err)
                self.assertIn("; the codes: 1 every ", err)

    def test_quantity_issued(self):
        self.assertIsInstance(self.json("issued", "260101", "CTX1G")["IssuedQuantity"], (int, float))


class UnsafeTextTest(Host):
    def test_control_characters_from_the_database_never_reach_the_terminal_raw(self):
        self.sql("UPDATE tbMedicationProfile SET Remarks = ? WHERE IdNum = '260101' AND DrugCode = 'CTX1G'",
                 "note" + ESC_SEQUENCE + "\u009b1m")
        escaped = "note\\x1B]0;pwned\\x07\\x1B[2J\\u009B1m"
        for how, out in [("piped", self.run_cli("profile", "260101", "--columns", "DrugCode,Remarks")[1]),
                         ("terminal", on_pty([CLI, "profile", "260101", "--columns", "DrugCode,Remarks"],
                                             self.env, columns=200)[1])]:
            with self.subTest(how):
                self.assertNotIn("\x1b", out)
                self.assertNotIn("\x07", out)
                self.assertNotIn("\u009b", out)
                self.assertIn(escaped, out)
        rows = {r["DrugCode"]: r["Remarks"] for r in self.json("profile", "260101")["rows"]}
        self.assertEqual(rows["CTX1G"], "note" + ESC_SEQUENCE + "\u009b1m")
        raw_json = self.run_cli("--json", "profile", "260101")[1]
        self.assertNotIn("\x1b", raw_json)
        found = [r for r in csv.reader(io.StringIO(self.run_cli("profile", "260101", "--csv")[1]))
                 if "CTX1G" in r]
        self.assertIn("note" + ESC_SEQUENCE + "\u009b1m", found[0])

    def test_column_names_and_the_check_report_show_control_characters_escaped(self):
        escaped = "\\x1B]0;pwned\\x07\\x1B[2J"
        # (body of Drug_ListUnitDose, None to leave it; command line; exit code; what the output holds)
        cases = [('SELECT ?1 AS "Drug' + ESC_SEQUENCE + 'Code", 2 AS "x"', ["unit-dose", "260101"], 0,
                  "Drug" + escaped + "Code"),
                 ("SELECT raise_error('bad" + ESC_SEQUENCE + "' || ?1)", ["check-db", "--no-writes"], 1,
                  "FAILED  Drug_ListUnitDose: the call failed: bad" + escaped + "260101"),
                 (None, ["check-db", "--no-writes", "--item", "X" + ESC_SEQUENCE], 1,
                  "[sent: Inventory.dbo.Drug_Info 'X" + escaped + "',")]
        for body, args, code, expected in cases:
            if body:
                self.sql("UPDATE procedures SET body = ? WHERE name = 'Drug_ListUnitDose'", body)
            for how in ("piped", "terminal"):
                with self.subTest(args=args, how=how):
                    if how == "piped":
                        _, out, err = self.run_cli(*args, expect=code)
                        out += err
                    else:
                        got, out = on_pty([CLI] + args, self.env, columns=200)
                        self.assertEqual(got, code, out)
                    self.assertNotIn("\x1b", out)
                    self.assertNotIn("\x07", out)
                    self.assertIn(expected, out)

    def test_an_argument_that_is_not_utf8_is_refused_before_anything_is_stored(self):
        before = self.json("posted", "260101", "--csr")["count"]
        code, _, err = self.run_cli(*with_option(STOCK_CARD, "--ref-num", b"PH\xff10460"), expect=2)
        self.assertIn("not valid UTF-8", err)
        self.assertEqual(self.json("pending", "260101", "NS3", "--columns", "RefNum")["count"], 2)
        self.assertEqual(self.json("posted", "260101", "--csr")["count"], before)


class UsageTest(Host):
    # (command line, what standard error must say); every one exits with 2
    # before anything reaches the database.
    CASES = [
        (["lokup", "AMX500"], "unknown command 'lokup'; did you mean lookup?"),
        (["lookup", "AMX500", "--locaton", "20"], "unknown option --locaton for 'lookup'; did you mean --location?"),
        (["--location", "20", "lookup", "AMX500"], "unknown option --location before the command"),
        (["-l", "20"], "unknown option -l before the command"),
        (["help", "pendng"], "did you mean pending?"),
        (["lookup", "AMX500", "--connect"], "option --connect needs a value"),
        (with_option(PROCESS, "--quantity", "1,5"), "--quantity: '1,5' is not a number"),
        (with_option(PROCESS, "--quantity", "&H10"), "--quantity: '&H10' is not a number"),
        (with_option(PROCESS, "--amount", "two"), "--amount: 'two' is not a number"),
        (with_option(PROCESS, "--quantity", "1e3"), "--quantity: '1e3' is not a number"),
        (with_option(STOCK_CARD, "--post-or-return", "(1)"), "--post-or-return: '(1)' is not a whole number"),
        (with_option(STOCK_CARD, "--shift", "70000"), "--shift: '70000' is not a whole number from -32768 to 32767"),
        (with_option(STOCK_CARD, "--trans-date", "notadate"), "--trans-date: 'notadate' is not a date"),
        (with_option(STOCK_CARD, "--trans-date", "2026-02-30"), "--trans-date: '2026-02-30' is not a date"),
        (with_option(STOCK_CARD, "--trans-date", "12/22/2026"), "--trans-date: '12/22/2026' is not a date"),
        (["profile-generic", "260101", "thirty"], "GENERIC: 'thirty' is not a whole number"),
        (["posted", "260101", "--option", "2.5"], "--option: '2.5' is not a whole number"),
        (["profile", "260101", "--columns", "DrugCod"], "no column 'DrugCod' (did you mean DrugCode?)"),
        (["profile", "260101", "--csv", "--json"], "--csv and --json do not go together"),
        (["numbers", "cash", "extra"], "too many arguments"),
    ]

    def test_each_fault_is_named_with_its_option_and_value(self):
        for args, message in self.CASES:
            with self.subTest(args=args):
                _, out, err = self.run_cli(*args, expect=2)
                self.assertEqual(out, "")
                if "--json" not in args:
                    self.assertIn(message, err)
                    self.assertRegex(err, r"\nusage: quillmere ")
                usage = json.loads(self.run_cli("--json", *args, expect=2)[2])["error"]
                self.assertEqual(usage["kind"], "usage")
                self.assertIn(message, usage["message"])
        self.assertEqual(self.json("pending", "260101", "NS3")["count"], 2, "a refused line changed the database")

    def test_all_missing_options_at_once_with_a_short_usage_line(self):
        _, _, err = self.run_cli("stock-card", "--hosp-num", "0004512", "--quantity", "1,5", expect=2)
        lines = err.splitlines()
        self.assertLessEqual(len(lines), 5, err)
        missing = [line for line in lines if "missing" in line]
        self.assertEqual(len(missing), 1)
        for option in ["--id-num", "--item-id", "--trans-date", "--ref-num", "--amount", "--shift", "--room-id"]:
            self.assertIn(option, missing[0])
        self.assertNotIn("--hosp-num", missing[0])
        self.assertNotIn("--quantity ", missing[0] + " ", "an option given but wrong is not missing")
        self.assertIn("--quantity: '1,5' is not a number", err)
        self.assertIn("'quillmere stock-card --help' for more", err)
        for line in [STOCK_CARD, PROCESS, ["lookup"], ["posted"]]:
            with self.subTest(command=line[0]):
                usage = self.run_cli(line[0], "--bogus", expect=2)[2].splitlines()
                self.assertLessEqual(max(len(u) for u in usage if u.startswith("usage:")), 100)

    def test_global_options_anywhere_on_the_line(self):
        lines = [["--json", "numbers", "cash"], ["numbers", "--json", "cash"], ["numbers", "cash", "-j"],
                 ["numbers", "cash", "--json", "--connect", self.connect],
                 ["-c", self.connect, "numbers", "--json", "cash"], ["numbers", "cash", "--json", "--connect=" + self.connect]]
        for args in lines:
            with self.subTest(args=args):
                self.assertEqual(list(json.loads(self.run_cli(*args)[1])), ["cash"])

    def test_accepted_values_reach_the_database_in_its_own_form(self):
        self.run_cli(*with_option(with_option(STOCK_CARD, "--trans-date", "2026-12-22T07:05"), "--quantity", "2.0"))
        with sqlite3.connect(self.db) as c:
            row = c.execute("SELECT TransDate, Quantity, PostOrReturn FROM tbStockCard WHERE RefNum = 'PH10460'").fetchone()
        self.assertEqual(row, ("2026-12-22 07:05:00", 2, -1))

    def test_help_for_the_line_and_each_command(self):
        out = self.run_cli("help")[1]
        self.assertEqual(out, self.run_cli("--help")[1])
        names = [line.split()[0] for line in out.split("commands:\n")[1].split("\n\n")[0].splitlines()]
        self.assertIn("lookup", names)
        for name in names:
            with self.subTest(command=name):
                text = self.run_cli("help", name)[1]
                self.assertEqual(text, self.run_cli(name, "--help")[1])
                self.assertEqual(text, self.run_cli(name, "-h", "--json")[1])
                self.assertTrue(text.startswith("usage: quillmere " + name), text)
                self.assertRegex(text, r"\nexamples?:\n  quillmere " + re.escape(name))


def command_help():
    """Each command the host's help names, with its own help text."""
    out = subprocess.run([CLI, "--help"], capture_output=True, text=True, check=True).stdout
    names = [line.split()[0] for line in out.split("commands:\n")[1].split("\n\n")[0].splitlines()]
    for name in names:
        yield name, subprocess.run([CLI, name, "--help"], capture_output=True, text=True, check=True).stdout


def help_examples():
    for name, text in command_help():
        for line in re.split(r"\nexamples?:\n", text)[1].splitlines():
            if line.startswith("  quillmere "):
                yield name, line.strip()


class ExamplesTest(Host):
    def test_every_help_example_runs_as_written_on_a_fresh_demo_database(self):
        examples = list(help_examples())
        self.assertGreater(len({name for name, _ in examples}), 10)
        for name, line in examples:
            with self.subTest(example=line), tempfile.TemporaryDirectory(dir=self.dir.name) as cwd:
                shutil.copy(pristine_database(), self.db)
                self.run_cli(*line.split()[1:], cwd=cwd)

    def test_the_readme_examples_run_as_written(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            section = f.read().split("## The command-line host", 1)[1].split("\n## ", 1)[0]
        script = section.split("```sh\n", 1)[1].split("```", 1)[0]
        env = {k: v for k, v in self.env.items() if k != "QUILLMERE_CONNECT"}
        cwd = tempfile.mkdtemp(dir=self.dir.name)
        p = subprocess.run(["bash", "-e", "-c", "q() { \"$CLI\" \"$@\"; }\n" + re.sub(r"^q=.*$", "", script, flags=re.M)
                            .replace("$q ", "q ")],
                           cwd=cwd, env=dict(env, CLI=CLI), stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, timeout=120)
        self.assertEqual(p.returncode, 0, p.stdout + p.stderr)


class NumbersTest(Host):
    def test_current_and_next_of_every_series_and_advancing_one(self):
        before = self.json("numbers")
        self.assertEqual(set(before), {"dispensing", "verorud", "cash", "credit-memo", "csr-charge",
                                       "csr-cash", "adjustment"})
        self.assertIsNone(before["credit-memo"]["Next"])
        after = self.json("advance", "cash")
        self.assertEqual(after["cash"]["Current"], "PH" + before["cash"]["Next"][1:-1])
        self.assertEqual(self.json("numbers")["dispensing"], before["dispensing"])


class PostingsTest(Host):
    def stock(self, item):
        return self.json("lookup", item, "--no-prompt")["StockOnHand"]

    def test_process_then_stock_card_then_revoke(self):
        on_hand = self.stock("CTX1G")
        self.run_cli(*PROCESS)
        self.assertEqual(self.stock("CTX1G"), on_hand - 3)
        self.run_cli(*STOCK_CARD)
        self.assertEqual(self.stock("CTX1G"), on_hand - 1)
        self.run_cli("revoke", "RF-7002", "--user", "pharm.cruz")
        self.assertEqual(self.json("pending", "260105", "NS3")["count"], 0)


class ErrorsTest(Host):
    def test_a_failure_shows_why_beneath_the_clients_error(self):
        read_only = "Provider=SQLite;Mode=ReadOnly;Data Source=" + self.db
        # (command line, kind of cause, what the cause says)
        cases = [
            (with_option(PROCESS, "--ref-num", "RF-9999"), "refused", "no pending request 'RF-9999'"),
            (with_option(STOCK_CARD, "--item-id", "NOSUCH"), "refused", "unknown item code 'NOSUCH'"),
            (["--connect", read_only, "revoke", "RF-7002"], "refused", "readonly"),
            (["--connect", read_only, "call", "Drug", "RevokePendingRequest", "RF-7002"], "refused", "readonly"),
            (["call", "Drug", "ListProfileGeneric", "260101", "thirty"], "other", "argument 2 ('thirty')"),
            (["call", "Drug", "ListProfileGeneric", "260101", "99999"], "other", "argument 2 ('99999')"),
        ]
        for args, kind, why in cases:
            with self.subTest(args=args):
                _, _, err = self.run_cli(*args, expect=1)
                lines = err.splitlines()
                self.assertRegex(lines[0], r"^Error -?\d+ \(0x[0-9A-F]{8}\) from .+: .+")
                self.assertTrue(lines[1].startswith("cause: " + ("refused by the database: " if kind == "refused" else "")),
                                err)
                self.assertIn(why, lines[1])
                e = json.loads(self.run_cli("--json", *args, expect=1)[2])["error"]
                self.assertEqual(e["Cause"]["kind"], kind)
                self.assertIn(why, e["Cause"]["message"])
                self.assertEqual(set(e["Cause"]), {"kind", "message", "source", "sqlState", "nativeError"})

    @unittest.skipIf(os.environ.get("QUILLMERE_CLI_ODBC") == "0", "a build without the ODBC provider")
    def test_a_refused_connection_shows_each_diagnostic_and_the_string_sent_on_lines_of_their_own(self):
        _, _, err = self.run_cli("--connect", 'Provider=MSDASQL;Extended Properties="DSN=NoSuchDsn;UID=sa;PWD=s3cr3tA"',
                                 "numbers", expect=1)
        lines = err.splitlines()
        self.assertIn("SQLSTATE IM002", lines[0])
        self.assertEqual(lines[1], "  Connection string: DSN=NoSuchDsn;UID=sa;PWD=***")
        self.assertTrue(lines[2].startswith("cause: "), err)
        self.assertNotIn("s3cr3tA", err)
        self.assertNotIn("\\n", err)

    def test_a_busy_database_is_told_apart_from_a_refusal(self):
        locked, release = threading.Event(), threading.Event()

        def hold_lock():
            c = sqlite3.connect(self.db, isolation_level=None)
            c.execute("BEGIN EXCLUSIVE")
            locked.set()
            release.wait(30)
            c.execute("ROLLBACK")
            c.close()

        t = threading.Thread(target=hold_lock)
        t.start()
        try:
            self.assertTrue(locked.wait(10))
            e = json.loads(self.run_cli("--json", "revoke", "RF-7002", expect=1)[2])["error"]
        finally:
            release.set()
            t.join()
        self.assertEqual(e["Cause"]["kind"], "busy")
        self.assertEqual(e["description"], "An unknown error has occurred!")

    def test_errors_show_number_hex_source_and_description_and_no_password(self):
        missing = "Provider=SQLite;Data Source=" + os.path.join(self.dir.name, "missing.db") + ";Password=hunter2"
        _, out, err = self.run_cli("--connect", missing, "lookup", "AMX500", expect=1)
        self.assertRegex(err, r"^Error -?\d+ \(0x[0-9A-F]{8}\) from Quillwort\.clsDrug\.InitConnect: .+")
        self.assertNotIn("hunter2", err + out)
        e = json.loads(self.run_cli("--json", "--connect", missing, "lookup", "AMX500", expect=1)[2])["error"]
        self.assertEqual(e["source"], "Quillwort.clsDrug.InitConnect")
        self.assertEqual(e["hex"], "0x%08X" % (e["number"] & 0xFFFFFFFF))

    def test_an_unknown_member_is_an_automation_error(self):
        _, _, err = self.run_cli("--json", "call", "Generic", "ClassDebugID", expect=1)
        self.assertEqual(json.loads(err)["error"]["number"], 438)

    def test_a_database_file_is_never_silently_replaced(self):
        _, _, err = self.run_cli("create-db", self.db, expect=1)
        self.assertIn(os.path.basename(self.db), err)
        self.run_cli("create-db", self.db, "--replace")

    def test_the_default_database_is_created_on_first_use(self):
        env = {k: v for k, v in self.env.items() if k != "QUILLMERE_CONNECT"}
        self.assertEqual(list(json.loads(self.run_cli("--json", "numbers", "cash", env=env)[1])), ["cash"])
        self.assertTrue(os.path.exists(os.path.join(self.dir.name, "quillmere", "demo.db")))

    def test_the_default_database_is_one_absolute_file_whatever_its_path_holds(self):
        top = self.dir.name
        # (HOME, XDG_DATA_HOME, where the database must be); a relative XDG_DATA_HOME is ignored.
        cases = [(top + "/h;x", None, top + "/h;x/.local/share"),
                 (top + "/q\"uote;d='x'", None, top + "/q\"uote;d='x'/.local/share"),
                 (None, top + "/x;y", top + "/x;y"),
                 (top + "/home", "data", top + "/home/.local/share")]
        for home, xdg, data in cases:
            with self.subTest(home=home, xdg=xdg):
                env = {k: v for k, v in self.env.items() if k not in ("QUILLMERE_CONNECT", "HOME", "XDG_DATA_HOME")}
                env.update({k: v for k, v in (("HOME", home), ("XDG_DATA_HOME", xdg)) if v})
                one, other = tempfile.mkdtemp(dir=top), tempfile.mkdtemp(dir=top)
                # A number advanced from one directory is the one read from another.
                _, out, err = self.run_cli("--json", "advance", "cash", env=env, cwd=one)
                self.assertIn("created the demo database " + data + "/quillmere/demo.db", err)
                _, read, err = self.run_cli("--json", "numbers", "cash", env=env, cwd=other)
                self.assertEqual((json.loads(read), err), (json.loads(out), ""))
                self.assertTrue(os.path.isfile(data + "/quillmere/demo.db"))
                self.assertEqual(os.listdir(one) + os.listdir(other), [])
        env = {k: v for k, v in self.env.items() if k not in ("QUILLMERE_CONNECT", "HOME")}
        env["XDG_DATA_HOME"] = "data"
        err = self.run_cli("numbers", env=env, expect=2)[2]
        self.assertIn("(XDG_DATA_HOME is not an absolute path): set HOME or XDG_DATA_HOME, or give --connect", err)
        self.assertFalse(os.path.exists(os.path.join(top, "data")))

    def test_output_that_cannot_be_written_fails_the_run(self):
        def closed():
            os.close(1)

        # (command line, where standard output goes, what the reason says)
        cases = [(["numbers"], "full", "No space left on device"),
                 (["--json", "numbers"], "full", "No space left on device"),
                 (["profile", "260101", "--csv"], "full", "No space left on device"),
                 (["man-page"], "full", ""), (["--help"], "full", ""),
                 (["--json", "call", "ChargeSlip", "CurrentCreditMemo"], "full", "No space left on device"),
                 (["call", "Drug", "SearchDrug", "AMX500"], "full", "No space left on device"),
                 (["numbers"], "closed", "Bad file descriptor"),
                 (["--json", "lookup", "AMX500"], "closed", "Bad file descriptor")]
        for args, where, why in cases:
            with self.subTest(args=args, stdout=where), open("/dev/full", "wb") as full:
                p = subprocess.run([CLI] + args, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, env=self.env,
                                   stdout=full if where == "full" else None,
                                   preexec_fn=closed if where == "closed" else None)
                err = p.stderr.decode()
                self.assertEqual(p.returncode, 1, err)
                if "--json" in args:
                    e = json.loads(err.splitlines()[-1])["error"]
                    self.assertEqual(e["number"], 57)
                    self.assertIn("Cannot write the output", e["description"])
                    self.assertIn(why, e["description"])
                    self.assertIs(e["databaseChanged"], False)
                else:
                    self.assertRegex(err, r"^Error 57 \(0x00000039\) from Quillmere: Cannot write the output")
                    self.assertIn(why, err)
                self.assertNotRegex(err, "stays|changed")
        # A reader that has gone away ends the run silently, as for any filter.
        read, write = os.pipe()
        os.close(read)
        try:
            p = subprocess.run([CLI, "man-page"], stdin=subprocess.DEVNULL, stdout=write, capture_output=False,
                               stderr=subprocess.PIPE, env=self.env)
        finally:
            os.close(write)
        self.assertEqual((p.returncode, p.stderr), (-signal.SIGPIPE, b""))

    def test_a_change_whose_output_cannot_be_written_is_said_to_stay_made(self):
        def scalar(query):
            with sqlite3.connect(self.db) as c:
                return c.execute(query).fetchone()[0]

        on_hand = "SELECT OnHand FROM tbStock WHERE LocationCode = '20' AND DrugCode = 'CTX1G'"
        new_db = os.path.join(self.dir.name, "new.db")
        # (command line, what the error says stays done, databaseChanged, what the change moves, by how much)
        cases = [(STOCK_CARD, "the stock-card entry was posted and stays posted: do not post it again", True,
                  lambda: scalar(on_hand), 2),
                 (PROCESS, "the request was processed and stays processed: do not process it again", True,
                  lambda: scalar(on_hand), -3),
                 (["revoke", "RF-7002", "--user", "pharm.cruz"], "the request RF-7002 was revoked and stays revoked",
                  True, lambda: scalar("SELECT count(*) FROM tbPendingRequest WHERE Status = 'R'"), 1),
                 (["advance", "cash"], "the cash counter was advanced and stays advanced: do not advance it again",
                  True, lambda: scalar("SELECT Counter FROM tbDocumentCounter WHERE ColumnName = 'CashChargeSlip'"), 1),
                 (["advance", "credit-memo"], "the credit-memo counter was advanced and stays advanced", True,
                  lambda: scalar("SELECT Counter FROM tbDocumentCounter WHERE ColumnName = 'CreditMemo'"), 1),
                 (["call", "ChargeSlip", "UpdateCreditMemo"], "whatever the call changed in the database stays changed",
                  None, lambda: scalar("SELECT Counter FROM tbDocumentCounter WHERE ColumnName = 'CreditMemo'"), 1),
                 (["create-db", new_db], "the demo Inventory database was created at " + new_db, True,
                  lambda: os.path.exists(new_db), 1)]
        for args, says, changed, measure, moved in cases:
            for line in (args, ["--json"] + args):
                with self.subTest(args=line), open("/dev/full", "wb") as full:
                    shutil.copy(pristine_database(), self.db)
                    if os.path.exists(new_db):
                        os.remove(new_db)
                    before = measure()
                    p = subprocess.run([CLI] + line, stdin=subprocess.DEVNULL, stdout=full, stderr=subprocess.PIPE,
                                       env=self.env)
                    err = p.stderr.decode()
                    self.assertEqual(p.returncode, 1, err)
                    self.assertEqual(measure() - before, moved)
                    description = "Cannot write the output: No space left on device; " + says
                    if "--json" in line:
                        e = json.loads(err)["error"]
                        self.assertEqual((e["number"], e["databaseChanged"]), (57, changed))
                        self.assertIn(description, e["description"])
                    else:
                        self.assertIn("Error 57 (0x00000039) from Quillmere: " + description, err)

    def test_every_help_example_that_changes_a_database_says_so_when_its_output_cannot_be_written(self):
        def contents():
            with sqlite3.connect(self.db) as c:
                return list(c.iterdump())

        for _, line in help_examples():
            with self.subTest(example=line), tempfile.TemporaryDirectory(dir=self.dir.name) as cwd, \
                    open("/dev/full", "wb") as full:
                shutil.copy(pristine_database(), self.db)
                before = contents()
                p = subprocess.run([CLI] + line.split()[1:], stdin=subprocess.DEVNULL, stdout=full,
                                   stderr=subprocess.PIPE, env=self.env, cwd=cwd)
                err = p.stderr.decode()
                self.assertEqual(p.returncode, 1, err)
                made = contents() != before or any(f.endswith(".db") for f in os.listdir(cwd))
                # What was done follows the reason.
                self.assertEqual("No space left on device; " in err, made, err)


class LateBindingTest(Host):
    def test_any_member_by_name(self):
        self.assertEqual(self.json("call", "ChargeSlip", "CurrentCreditMemo"), {"CurrentCreditMemo": "CM1290"})
        self.assertEqual(self.json("call", "Drug", "SearchDrug", "AMX500", "20"), {"SearchDrug": True})
        self.assertEqual(self.json("call", "Invent", "UnitOfMeasureID", "2.5", "--let"), {"UnitOfMeasureID": 2})
        self.assertGreater(self.json("call", "Drug", "ListProfile", "260101", "@empty")["count"], 0)


class ReadersBesideAPostingTest(Host):
    """Each run is a process of its own, so every call it makes is the first of
    its procedure on its connection."""

    def test_reading_commands_answer_at_once_while_another_program_posts(self):
        reading = [["profile", "260101"], ["unit-dose", "260101"], ["charge-slips", "260101"],
                   ["posted", "260101"], ["pending", "260101", "NS3"], ["issued", "260101", "CTX1G"],
                   ["numbers", "cash"], ["call", "ChargeSlip", "CurrentCreditMemo"]]
        committed = [self.json(*args) for args in reading]
        no_wait = ["--connect", self.connect + ";Busy Timeout=0"]
        posting = sqlite3.connect(self.db, isolation_level=None)
        try:
            posting.execute("BEGIN IMMEDIATE")
            posting.execute("UPDATE tbDocumentCounter SET Counter = Counter + 1")
            for args, answer in zip(reading, committed):
                with self.subTest(args=args):
                    self.assertEqual(self.json(*no_wait, *args), answer)
            e = json.loads(self.run_cli("--json", *no_wait, "revoke", "RF-7002", expect=1)[2])["error"]
            self.assertEqual(e["Cause"]["kind"], "busy")
        finally:
            posting.close()


class DemoDatabaseFileTest(Host):
    def test_runs_starting_at_once_on_a_fresh_data_directory_share_one_demo_database(self):
        fresh = os.path.join(self.dir.name, "fresh")
        env = {k: v for k, v in dict(os.environ, XDG_DATA_HOME=fresh).items() if k != "QUILLMERE_CONNECT"}
        runs = [subprocess.Popen([CLI, "--json", "numbers"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True, env=env) for _ in range(6)]
        results = [(p.wait(timeout=120), *p.communicate()) for p in runs]
        for code, out, err in results:
            self.assertEqual(code, 0, err)
            self.assertEqual(json.loads(out), json.loads(results[0][1]))
        left = os.listdir(os.path.join(fresh, "quillmere"))
        self.assertIn("demo.db", left)
        self.assertEqual([name for name in left if "creating" in name or name.startswith(".")], [])

    def test_without_home_or_xdg_data_home_no_shared_directory_is_used(self):
        tmp = os.path.join(self.dir.name, "tmp")
        os.mkdir(tmp)
        env = {k: v for k, v in os.environ.items() if k not in ("QUILLMERE_CONNECT", "HOME", "XDG_DATA_HOME")}
        env["TMPDIR"] = tmp
        for command in (["numbers"], ["lookup", "AMX500"], ["check-db", "--no-writes"]):
            with self.subTest(command=command):
                err = self.run_cli(*command, env=env, expect=2)[2]
                self.assertIn("set HOME or XDG_DATA_HOME, or give --connect", err)
        self.assertEqual(os.listdir(tmp), [])
        self.run_cli("--connect", self.connect, "numbers", env=env)

    def test_create_db_refuses_the_name_of_a_database_in_memory(self):
        err = self.run_cli("create-db", ":memory:", expect=2)[2]
        self.assertIn("':memory:' is a database in memory", err)
        self.assertFalse(os.path.exists(os.path.join(self.dir.name, ":memory:")))
        self.run_cli("create-db", "./:memory:")
        self.run_cli("--connect", "Provider=SQLite;Data Source=./:memory:", "numbers", "cash")

    def test_a_database_in_use_is_not_replaced(self):
        fresh = self.json("numbers")
        client = sqlite3.connect(self.db, isolation_level=None)
        try:
            client.execute("SELECT count(*) FROM procedures").fetchall()
            err = self.run_cli("create-db", self.db, "--replace", expect=1)[2]
            self.assertIn("is in use and was not replaced", err)
            # The client goes on with the file that still has the name.
            client.execute("UPDATE tbDocumentCounter SET Counter = Counter + 1")
            self.assertNotEqual(self.json("numbers"), fresh)
        finally:
            client.close()
        self.run_cli("create-db", self.db, "--replace")
        self.assertEqual(self.json("numbers"), fresh)


class TerminalTest(Host):
    def test_the_warning_waits_for_enter_on_a_terminal(self):
        pid, fd = pty.fork()
        if pid == 0:
            os.execve(CLI, [CLI, "lookup", "AMX500"], self.env)
        seen = b""
        deadline = time.time() + 20
        while b"Press Enter" not in seen and time.time() < deadline:
            if select.select([fd], [], [], 0.5)[0]:
                seen += os.read(fd, 4096)
        self.assertIn(b"Drug is nearly expiring.", seen)
        time.sleep(0.5)
        self.assertEqual(os.waitpid(pid, os.WNOHANG), (0, 0), "the host went on without waiting for Enter")
        os.close(fd)
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        code, out = on_pty([CLI, "lookup", "AMX500"], self.env, answer=b"Press Enter")
        self.assertEqual(code, 0, out)
        self.assertIn("AMX500", out)

    def test_json_never_prompts_even_on_a_terminal(self):
        code, out = on_pty([CLI, "--json", "lookup", "HEPB"], self.env, timeout=10)
        self.assertEqual(code, 0, out)
        self.assertNotIn("Press Enter", out)
        self.assertIn('"Warnings":["Drug has expired."]', out)


class GeneratedFilesTest(Host):
    def complete(self, line):
        """What the generated completion offers for the line (the cursor at its end)."""
        words = line.split(" ")
        script = self.run_cli("completion", "bash")[1]
        program = (script + "\nCOMP_WORDS=(" + " ".join("'%s'" % w for w in words) + ")\n"
                   "COMP_CWORD=%d\n_quillmere\nprintf '%%s\\n' \"${COMPREPLY[@]}\"\n" % (len(words) - 1))
        p = subprocess.run(["bash", "-c", program], cwd=self.dir.name, capture_output=True, text=True, check=True)
        return sorted(w for w in p.stdout.splitlines() if w)

    def test_bash_completion_offers_what_the_parser_accepts(self):
        open(os.path.join(self.dir.name, "stock.db"), "w").close()
        cases = [("quillmere loo", ["lookup"]), ("quillmere lookup --lo", ["--location"]),
                 ("quillmere --json pen", ["pending"]), ("quillmere -c x pro", ["process", "profile", "profile-generic"]),
                 ("quillmere help stock", ["stock-card"]), ("quillmere lookup --location ", []),
                 ("quillmere create-db --replace st", ["stock.db"]), ("quillmere stock-card --post", ["--post-or-return"]),
                 ("quillmere posted 260101 --c", ["--columns", "--connect", "--csr", "--csv"])]
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(self.complete(line), expected)
        for word in self.complete("quillmere stock-card --"):
            with self.subTest(option=word):
                _, _, err = self.run_cli("stock-card", word, "1", expect=None)
                self.assertNotIn("unknown option", err)

    def test_the_man_page_formats_cleanly_and_holds_every_command_and_example(self):
        page = self.run_cli("man-page")[1]
        p = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z"], input=page, capture_output=True, text=True)
        self.assertEqual((p.returncode, p.stderr), (0, ""))
        for name, example in help_examples():
            with self.subTest(command=name):
                self.assertIn(".SS " + name.replace("-", "\\-") + "\n", page)
                self.assertIn(example.replace("-", "\\-"), page)

    def test_the_build_writes_both_files_into_its_app_directory(self):
        # Beside the program, but for a multi-configuration build, whose
        # program lies in a directory of its configuration.
        here = os.environ.get("QUILLMERE_CLI_DOCS", os.path.dirname(CLI))
        with open(os.path.join(here, "quillmere.bash"), encoding="utf-8") as f:
            self.assertEqual(f.read(), self.run_cli("completion", "bash")[1])
        with open(os.path.join(here, "quillmere.1"), encoding="utf-8") as f:
            self.assertEqual(f.read(), self.run_cli("man-page")[1])


if __name__ == "__main__":
    unittest.main()
