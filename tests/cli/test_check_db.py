"""End-to-end runs of `quillmere check-db` and `quillmere database-doc`.

The host is thin over the library's check: these tests hold what a person
or a script sees of it (a line per item, the summary, the exit code, the
JSON document), and that a checked database file is left as it was.
"""
import json
import os
import re
import resource
import signal
import sqlite3
import subprocess
import sys
import threading
import types
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_cli import CLI, Host  # noqa: E402  (the shared fixture)

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def tables(path):
    """Every row of every table, sorted, each value with its type."""
    con = sqlite3.connect(path)
    try:
        names = [r[0] for r in con.execute("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name")]
        return {n: sorted(repr(tuple((type(v).__name__, v) for v in row))
                          for row in con.execute(f'SELECT * FROM "{n}"')) for n in names}
    finally:
        con.close()


class DemoDatabase(Host):
    """The host's fixture: a fresh copy of the demo database, named by
    QUILLMERE_CONNECT unless connect=False."""

    def run_cli(self, *args, expect=0, connect=True, json_out=False):
        env = dict(self.env)
        if not connect:
            env.pop("QUILLMERE_CONNECT", None)
        argv = list(args) + (["--json"] if json_out else [])
        rc, out, err = super().run_cli(*argv, expect=expect, env=env)
        return types.SimpleNamespace(returncode=rc, stdout=out, stderr=err)


class CheckDbTest(DemoDatabase):
    def test_the_demo_database_holds_every_item_and_is_left_as_it_was(self):
        before = tables(self.db)
        out = self.run_cli("check-db").stdout.splitlines()
        items, summary = out[:-1], out[-1]
        self.assertGreater(len(items), 20)
        for line in items:
            self.assertTrue(line.startswith("ok      "), line)
        self.assertIn(f"{len(items)} items: {len(items)} ok, 0 failed", summary)
        self.assertTrue(any(line.startswith("ok      Drug_AddStockCard: accepted and rolled back") for line in items))
        self.assertEqual(tables(self.db), before)

    def test_a_posting_of_another_program_is_waited_for_not_taken_for_a_broken_contract(self):
        # The check's writing calls run in transactions of their own, which
        # wait for the write lock as any posting does.
        other = sqlite3.connect(self.db, isolation_level=None, check_same_thread=False)
        other.execute("BEGIN IMMEDIATE")
        other.execute("UPDATE tbDocumentCounter SET Counter = Counter WHERE SeriesCode = '1'")
        timer = threading.Timer(1.0, lambda: other.execute("COMMIT"))
        timer.start()
        try:
            r = json.loads(self.run_cli("check-db", json_out=True).stdout)
        finally:
            timer.join()
            other.close()
        self.assertTrue(r["holds"], [i for i in r["items"] if i["status"] != "ok"])

    def test_json_and_the_connection_given_after_the_command(self):
        p = self.run_cli("check-db", "--connect", self.connect, "--json", connect=False)
        r = json.loads(p.stdout)
        self.assertTrue(r["holds"])
        self.assertTrue(r["checked"])
        self.assertIsNone(r["connectionLostAt"])
        self.assertEqual(r["summary"]["failed"], 0)
        self.assertEqual(r["summary"]["items"], len(r["items"]))
        self.assertEqual({i["status"] for i in r["items"]}, {"ok"})

    def test_a_broken_database_fails_naming_the_item(self):
        cases = [
            ("DELETE FROM procedures WHERE name = 'Drug_GenericInfo'", "Drug_GenericInfo", "Unknown procedure"),
            ("UPDATE procedures SET body = replace(body, 'LocationName AS Location', 'LocationName') "
             "WHERE name = 'Drug_Location'", "Drug_Location", "missing column Location;"),
        ]
        for sql, item, detail in cases:
            with self.subTest(item=item):
                self.run_cli("create-db", self.db, "--replace", connect=False)
                con = sqlite3.connect(self.db)
                con.execute(sql)
                con.commit()
                con.close()
                r = json.loads(self.run_cli("check-db", json_out=True, expect=1).stdout)
                self.assertFalse(r["holds"])
                failed = [i for i in r["items"] if i["status"] == "FAILED"]
                self.assertEqual([i["item"] for i in failed], [item])
                self.assertIn(detail, failed[0]["detail"])
                text = self.run_cli("check-db", expect=1).stdout
                self.assertIn("FAILED  " + item + ": ", text)
                self.assertIn("does not hold the contract", text)

    def test_writing_calls_can_be_left_unsent(self):
        r = json.loads(self.run_cli("check-db", "--no-writes", json_out=True).stdout)
        self.assertTrue(r["holds"])
        self.assertEqual(r["summary"]["notRun"], 4)
        self.assertEqual({i["item"] for i in r["items"] if i["status"] == "not run"},
                         {"Drug_UpdateChargeSlip", "Drug_ProcessPending", "Drug_RevokePending", "Drug_AddStockCard"})
        # The verdict covers what was sent, and a database without its
        # writing procedures gets no word that it holds the contract.
        con = sqlite3.connect(self.db)
        con.execute("DELETE FROM procedures WHERE name IN ('Drug_ProcessPending', 'Drug_AddStockCard')")
        con.commit()
        con.close()
        text = self.run_cli("check-db", "--no-writes").stdout
        self.assertIn("21 items: 17 ok, 0 failed, 4 not run. What was checked holds the contract; "
                      "the items not run were not checked.", text)
        self.assertNotIn("The database holds the contract", text)

    def test_samples_name_rows_of_the_database_at_hand(self):
        r = json.loads(self.run_cli("check-db", "--item", "NOSUCH", json_out=True, expect=1).stdout)
        info = next(i for i in r["items"] if i["item"] == "Drug_Info")
        self.assertEqual(info["status"], "FAILED")
        self.assertIn("no row came back", info["detail"])
        self.assertIn("'NOSUCH'", info["detail"])

    def test_calls_that_wait_for_a_failed_answer_are_not_run_not_failed(self):
        con = sqlite3.connect(self.db)
        con.execute("UPDATE tbDrug SET VAT = 'abc' WHERE DrugCode = 'AMX500'")
        con.commit()
        con.close()
        r = json.loads(self.run_cli("check-db", json_out=True, expect=1).stdout)
        self.assertFalse(r["holds"])
        self.assertEqual([i["item"] for i in r["items"] if i["status"] == "FAILED"], ["Drug_Info"])
        waiting = [i for i in r["items"] if i["status"] == "not run"]
        self.assertEqual([i["item"] for i in waiting],
                         ["Drug_ItemClassInfo", "Drug_GenericInfo", "Drug_ListProfileGeneric"])
        for i in waiting:
            self.assertIn("Drug_Info failed", i["detail"])
        self.assertEqual((r["summary"]["failed"], r["summary"]["notRun"]), (1, 3))
        text = self.run_cli("check-db", expect=1).stdout
        self.assertIn("not run Drug_GenericInfo: ", text)
        self.assertIn(" ok, 1 failed, 3 not run. The database does not hold the contract.", text)

    def test_a_database_that_does_not_open_is_one_failed_item_and_no_verdict(self):
        argv = ["check-db", "--connect", "Provider=SQLite;Data Source=" + self.db + ".missing"]
        p = self.run_cli(*argv, connect=False, expect=1)
        self.assertIn("FAILED  connection: does not open", p.stdout)
        self.assertIn("The database could not be checked", p.stdout)
        self.assertNotIn("the contract", p.stdout)
        r = json.loads(self.run_cli(*argv, connect=False, expect=1, json_out=True).stdout)
        self.assertEqual((r["checked"], r["holds"]), (False, False))
        self.assertEqual([i["item"] for i in r["items"]], ["connection"])


class DatabaseDocTest(DemoDatabase):
    def test_the_document_written_is_the_committed_one(self):
        path = os.path.join(self.dir.name, "database.md")
        self.run_cli("database-doc", path, connect=False)
        with open(path, encoding="utf-8") as written, \
                open(os.path.join(SOURCE_DIR, "docs", "database.md"), encoding="utf-8") as committed:
            self.assertEqual(written.read(), committed.read(),
                             "docs/database.md is stale: regenerate it with "
                             "'cmake --build <build> --target database-doc'")

    def test_the_document_gives_each_option_code_the_host_chooses_the_meaning_the_host_relies_on(self):
        # A database built from the document alone must filter as the host's
        # --item and --ref expect of the code it sends for them.
        doc = self.run_cli("database-doc", connect=False).stdout
        for command, procedures in (("posted", ("Drug_ListPostedDrugs", "Drug_ListPostedCSR")),
                                    ("charge-slips", ("Pharma_ChargeSlip", "CSR_ChargeSlip"))):
            line = next(line for line in self.run_cli("help", command, connect=False).stdout.splitlines()
                        if line.strip().startswith("--option"))
            host = {int(code): set(filters.split(" and ")) if filters else set()
                    for code, filters in re.findall(r"(\d) (?:by (--item and --ref|--item|--ref)|every)", line)}
            self.assertIn(1, host, line)
            for procedure in procedures:
                with self.subTest(command=command, procedure=procedure):
                    section = doc.split("### " + procedure + "\n", 1)[1].split("\n### ", 1)[0]
                    row = next(r for r in section.splitlines() if r.startswith("| ") and "`intOption`" in r)
                    cell = row.split(" | ")[2]
                    self.assertIn(": ", cell, "no option codes")
                    meanings = re.split(r", (?=\d )", cell.split(": ", 1)[1])
                    documented = {int(m.split(" ", 1)[0]): m for m in meanings}
                    for code, filters in host.items():
                        self.assertIn(code, documented, row)
                        self.assertEqual("strItemID" in documented[code], "--item" in filters, documented[code])
                        self.assertEqual("strRefNum" in documented[code], "--ref" in filters, documented[code])

    def test_a_database_at_the_path_is_refused_and_still_opens(self):
        before = tables(self.db)
        for argv in (["database-doc", self.db], ["--json", "database-doc", self.db]):
            with self.subTest(argv=argv):
                err = self.run_cli(*argv, expect=1).stderr
                self.assertIn("The file " + self.db + " is an SQLite database and was left as it is", err)
                self.assertNotIn("usage:", err)
        self.assertEqual(tables(self.db), before)
        self.assertIn("cash", json.loads(self.run_cli("numbers", json_out=True).stdout))

    def test_a_path_that_cannot_be_written_is_an_error_with_its_reason(self):
        read_only = os.path.join(self.dir.name, "read-only")
        os.mkdir(read_only, 0o555)
        # (path, the reason given)
        cases = [(self.dir.name, "it is a directory"),
                 (os.path.join(self.dir.name, "none", "database.md"), "no such directory"),
                 ("/dev/full", "No space left on device")]
        if os.geteuid() != 0:  # root writes where the mode says it may not
            cases.append((os.path.join(read_only, "database.md"), "Permission denied"))
        for path, why in cases:
            with self.subTest(path=path):
                err = self.run_cli("database-doc", path, expect=1).stderr
                self.assertRegex(err, r"^Error 75 \(0x0000004B\) from Quillmere: Cannot write ")
                self.assertIn("Cannot write " + path + ": " + why, err)
                self.assertNotIn("usage:", err)

    def test_a_write_that_fails_halfway_leaves_the_old_document(self):
        path = os.path.join(self.dir.name, "database.md")
        old = "the document as it was\n" * 200
        with open(path, "w", encoding="utf-8") as f:
            f.write(old)

        def small_files():
            # Past the limit a write fails (EFBIG) instead of ending the process.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (2048, 2048))

        p = subprocess.run([CLI, "database-doc", path], env=self.env, stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, preexec_fn=small_files)
        self.assertEqual(p.returncode, 1, p.stderr)
        self.assertIn("Cannot write " + path + ": File too large", p.stderr)
        with open(path, encoding="utf-8") as f:
            self.assertEqual(f.read(), old)
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["database.md", "inventory.db"])


if __name__ == "__main__":
    unittest.main()
