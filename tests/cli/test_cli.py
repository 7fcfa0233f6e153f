"""End-to-end runs of the command-line host against the embedded demo database.

Each test family gets a fresh demo database, runs the real program and reads
its JSON output (or, for people's output and errors, its text and exit
code). The interactive warning runs under a pseudo-terminal, where the host
must stop and wait for Enter.
"""
import json
import os
import pty
import select
import subprocess
import sys
import tempfile
import time
import unittest

CLI = os.environ.get("QUILLMERE_CLI", "build/app/quillmere")


class DemoDatabase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.db = os.path.join(self.dir.name, "inventory.db")
        self.connect = "Provider=SQLite;Data Source=" + self.db
        self.run_cli("create-db", self.db, connect=False)

    def tearDown(self):
        self.dir.cleanup()

    def run_cli(self, *args, connect=True, expect=0, json_out=False):
        argv = [CLI]
        if connect:
            argv += ["--connect", self.connect]
        if json_out:
            argv.append("--json")
        argv += list(args)
        p = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                           env=dict(os.environ, HOME=self.dir.name, XDG_DATA_HOME=self.dir.name))
        self.assertEqual(p.returncode, expect, f"{argv}\nstdout:\n{p.stdout}\nstderr:\n{p.stderr}")
        return p

    def json(self, *args, expect=0):
        return json.loads(self.run_cli(*args, json_out=True, expect=expect).stdout)


class LookupTest(DemoDatabase):
    def test_an_item_with_its_stock_generic_classification_and_location(self):
        r = self.json("lookup", "AMX500", "--location", "20", "--no-prompt")
        self.assertTrue(r["Found"])
        self.assertEqual(r["DrugCode"], "AMX500")
        self.assertTrue(r["FoundInvent"])
        self.assertEqual(r["Invent"]["LocationCode"], "20")
        self.assertGreater(r["Invent"]["StockOnHand"], 0)
        self.assertEqual(r["Invent"]["Location"]["LocationCode"], "20")
        self.assertEqual(r["Generic"]["GenericName"], r["GenericName"])
        self.assertEqual(r["Classification"]["ClassificationCode"], r["ItemClassification"])
        self.assertNotIn("Warnings", r)

    def test_each_warning_of_the_demo_pharmacy_is_shown(self):
        cases = {"AMX500": "Drug is nearly expiring.", "PHT100": "Drug has expired.",
                 "ATV20": "Drug is below stock level."}
        for item, text in cases.items():
            with self.subTest(item=item):
                p = self.run_cli("--json", "lookup", item)
                self.assertEqual(json.loads(p.stdout)["Warnings"], {"1": text})
                self.assertIn(text, p.stderr)

    def test_an_unknown_item_is_not_found_with_its_own_exit_code(self):
        r = self.json("lookup", "NOSUCH", expect=3)
        self.assertEqual(r, {"Found": False, "DrugCode": "NOSUCH", "Location": "20"})


class PatientListsTest(DemoDatabase):
    def test_every_list_answers_a_table_with_a_row_count(self):
        lists = [("profile", "260101"), ("profile", "260101", "--item", "CTX1G"),
                 ("profile-generic", "260101", "31"), ("unit-dose", "260101"),
                 ("charge-slips", "260101"), ("charge-slips", "260101", "--csr"),
                 ("posted", "260101"), ("posted", "260101", "--csr"), ("pending", "260101", "NS3")]
        for args in lists:
            with self.subTest(args=args):
                t = self.json(*args)
                self.assertEqual(t["count"], len(t["rows"]))
                for row in t["rows"]:
                    self.assertEqual(list(row), t["columns"])
        self.assertGreater(self.json("profile", "260101")["count"], 0)
        self.assertEqual(self.json("profile", "260101", "--item", "CTX1G")["rows"][0]["DrugCode"], "CTX1G")

    def test_people_see_an_aligned_table(self):
        lines = self.run_cli("pending", "260101", "NS3").stdout.splitlines()
        header, rule, rows, count = lines[0], lines[1], lines[2:-1], lines[-1]
        starts = [i for i in range(len(rule)) if rule[i] == "-" and (i == 0 or rule[i - 1] == " ")]
        self.assertEqual(starts[1], header.index("RequestNum"))
        for row in rows:
            self.assertEqual(row[starts[1] - 2:starts[1]], "  ", row)
            self.assertNotEqual(row[starts[1]], " ", row)
        self.assertEqual(count, "(%d rows)" % len(rows))

    def test_quantity_issued(self):
        self.assertIsInstance(self.json("issued", "260101", "CTX1G")["IssuedQuantity"], (int, float))


class NumbersTest(DemoDatabase):
    def test_current_and_next_of_every_series_and_advancing_one(self):
        before = self.json("numbers")
        self.assertEqual(set(before), {"dispensing", "verorud", "cash", "credit-memo", "csr-charge",
                                       "csr-cash", "adjustment"})
        self.assertIsNone(before["credit-memo"]["Next"])
        after = self.json("advance", "cash")
        self.assertEqual(after["cash"]["Current"], "PH" + before["cash"]["Next"][1:-1])
        self.assertEqual(self.json("numbers")["dispensing"], before["dispensing"])


class PostingsTest(DemoDatabase):
    def stock(self, item):
        return self.json("lookup", item, "--no-prompt")["Invent"]["StockOnHand"]

    def test_process_then_stock_card_then_revoke(self):
        on_hand = self.stock("CTX1G")
        common = ["--hosp-num", "0004512", "--id-num", "260101", "--item-id", "CTX1G",
                  "--trans-date", "2026-12-22", "--user-id", "pharm.cruz", "--dosage-id", "Q8H",
                  "--request-by-id", "rn.santos", "--location-id", "20", "--target-location-id", "NS3",
                  "--room-id", "301"]
        self.run_cli("process", *common, "--ref-num", "RF-7001", "--quantity", "3", "--quantity-issued", "3",
                     "--quantity-rec", "0", "--amount", "255", "--request-num", "RQ-5230")
        self.assertEqual(self.stock("CTX1G"), on_hand - 3)
        self.run_cli("stock-card", *common, "--ref-num", "PH10460", "--quantity", "2", "--quantity-rec", "0",
                     "--amount", "170", "--shift", "1", "--post-or-return", "-1")
        self.assertEqual(self.stock("CTX1G"), on_hand - 1)
        self.run_cli("revoke", "RF-7002", "--user", "pharm.cruz")
        self.assertEqual(self.json("pending", "260105", "NS3")["count"], 0)

    def test_a_required_option_left_out_is_a_usage_error(self):
        p = self.run_cli("process", "--hosp-num", "0004512", expect=2)
        self.assertIn("--id-num is required", p.stderr)


class LateBindingTest(DemoDatabase):
    def test_any_member_by_name(self):
        self.assertEqual(self.json("call", "ChargeSlip", "CurrentCreditMemo"), {"CurrentCreditMemo": "CM1290"})
        self.assertEqual(self.json("call", "Drug", "SearchDrug", "AMX500", "20"), {"SearchDrug": True})
        self.assertEqual(self.json("call", "Invent", "UnitOfMeasureID", "2.5", "--let"), {"UnitOfMeasureID": 2})
        t = self.json("call", "Drug", "ListProfile", "260101", "@empty")
        self.assertGreater(t["count"], 0)

    def test_an_unknown_member_is_an_automation_error(self):
        p = self.run_cli("--json", "call", "Generic", "ClassDebugID", expect=1)
        self.assertEqual(json.loads(p.stderr)["error"]["number"], 438)


class ErrorsTest(DemoDatabase):
    def test_errors_show_number_hex_source_and_description_and_no_password(self):
        self.connect = "Provider=SQLite;Data Source=" + os.path.join(self.dir.name, "missing.db") + ";Password=hunter2"
        p = self.run_cli("lookup", "AMX500", expect=1)
        self.assertRegex(p.stderr, r"^Error -?\d+ \(0x[0-9A-F]{8}\) from Quillwort\.clsDrug\.InitConnect: .+")
        self.assertNotIn("hunter2", p.stderr + p.stdout)
        e = json.loads(self.run_cli("--json", "lookup", "AMX500", expect=1).stderr)["error"]
        self.assertEqual(e["source"], "Quillwort.clsDrug.InitConnect")
        self.assertEqual(e["hex"], "0x%08X" % (e["number"] & 0xFFFFFFFF))

    def test_a_database_file_is_never_silently_replaced(self):
        p = self.run_cli("create-db", self.db, connect=False, expect=1)
        self.assertIn(os.path.basename(self.db), p.stderr)
        self.run_cli("create-db", self.db, "--replace", connect=False)

    def test_every_command_has_help_with_an_example(self):
        names = [line.split()[0] for line in
                 self.run_cli("--help", connect=False).stdout.split("commands:\n")[1].split("\n\n")[0].splitlines()]
        self.assertIn("lookup", names)
        for name in names:
            with self.subTest(command=name):
                out = self.run_cli(name, "--help", connect=False).stdout
                self.assertIn("usage: quillmere", out)
                self.assertIn("example:\n  quillmere " + name, out)

    def test_the_default_database_is_created_on_first_use(self):
        p = subprocess.run([CLI, "--json", "numbers", "cash"], capture_output=True, text=True, stdin=subprocess.DEVNULL,
                           env={k: v for k, v in dict(os.environ, XDG_DATA_HOME=self.dir.name).items()
                                if k != "QUILLMERE_CONNECT"})
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertTrue(os.path.exists(os.path.join(self.dir.name, "quillmere", "demo.db")))


    def test_runs_starting_at_once_on_a_fresh_data_directory_share_one_demo_database(self):
        fresh = os.path.join(self.dir.name, "fresh")
        env = {k: v for k, v in dict(os.environ, XDG_DATA_HOME=fresh).items() if k != "QUILLMERE_CONNECT"}
        runs = [subprocess.Popen([CLI, "--json", "numbers"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True, env=env) for _ in range(6)]
        results = [(p.wait(timeout=120), *p.communicate()) for p in runs]
        for code, out, err in results:
            self.assertEqual(code, 0, err)
            self.assertEqual(json.loads(out), json.loads(results[0][1]))
        self.assertLessEqual(sum("created the demo database" in err for _, _, err in results), 1)
        left = os.listdir(os.path.join(fresh, "quillmere"))
        self.assertIn("demo.db", left)
        self.assertEqual([name for name in left if "creating" in name], [])

    def test_a_database_in_use_is_not_replaced(self):
        import sqlite3
        fresh = self.json("numbers")
        client = sqlite3.connect(self.db, isolation_level=None)
        try:
            client.execute("SELECT count(*) FROM procedures").fetchall()
            p = self.run_cli("create-db", self.db, "--replace", connect=False, expect=1)
            self.assertIn("is in use and was not replaced", p.stderr)
            # The client goes on with the file that still has the name.
            client.execute("UPDATE tbDocumentCounter SET Counter = Counter + 1")
            self.assertNotEqual(self.json("numbers"), fresh)
        finally:
            client.close()
        self.run_cli("create-db", self.db, "--replace", connect=False)
        self.assertEqual(self.json("numbers"), fresh)


class InteractiveWarningTest(DemoDatabase):
    def test_the_warning_waits_for_enter_on_a_terminal(self):
        pid, fd = pty.fork()
        if pid == 0:
            os.execv(CLI, [CLI, "--connect", self.connect, "lookup", "AMX500"])
        seen = b""
        deadline = time.time() + 20
        while b"Press Enter" not in seen and time.time() < deadline:
            if select.select([fd], [], [], 0.5)[0]:
                seen += os.read(fd, 4096)
        self.assertIn(b"Drug is nearly expiring.", seen)
        time.sleep(0.5)
        self.assertEqual(os.waitpid(pid, os.WNOHANG), (0, 0), "the host went on without waiting for Enter")
        os.write(fd, b"\r")
        while time.time() < deadline:
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                break
            if select.select([fd], [], [], 0.2)[0]:
                try:
                    seen += os.read(fd, 4096)
                except OSError:
                    pass
        else:
            os.kill(pid, 9)
            self.fail("the host did not finish after Enter")
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)
        self.assertIn(b"AMX500", seen)


if __name__ == "__main__":
    unittest.main()
