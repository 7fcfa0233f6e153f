"""End-to-end runs of `quillmere check-db` and `quillmere database-doc`.

The host is thin over the library's check: these tests hold what a person
or a script sees of it (a line per item, the summary, the exit code, the
JSON document), and that a checked database file is left as it was.
"""
import json
import os
import sqlite3
import sys
import types
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_cli import Host  # noqa: E402  (the shared fixture)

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

    def test_json_and_the_connection_given_after_the_command(self):
        p = self.run_cli("check-db", "--connect", self.connect, "--json", connect=False)
        r = json.loads(p.stdout)
        self.assertTrue(r["holds"])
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

    def test_samples_name_rows_of_the_database_at_hand(self):
        r = json.loads(self.run_cli("check-db", "--item", "NOSUCH", json_out=True, expect=1).stdout)
        info = next(i for i in r["items"] if i["item"] == "Drug_Info")
        self.assertEqual(info["status"], "FAILED")
        self.assertIn("no row came back", info["detail"])
        self.assertIn("'NOSUCH'", info["detail"])

    def test_a_database_that_does_not_open_is_one_failed_item(self):
        p = self.run_cli("check-db", "--connect", "Provider=SQLite;Data Source=" + self.db + ".missing",
                         connect=False, expect=1)
        self.assertIn("FAILED  connection: does not open", p.stdout)


class DatabaseDocTest(DemoDatabase):
    def test_the_document_written_is_the_committed_one(self):
        path = os.path.join(self.dir.name, "database.md")
        self.run_cli("database-doc", path, connect=False)
        with open(path, encoding="utf-8") as written, \
                open(os.path.join(SOURCE_DIR, "docs", "database.md"), encoding="utf-8") as committed:
            self.assertEqual(written.read(), committed.read())


if __name__ == "__main__":
    unittest.main()
