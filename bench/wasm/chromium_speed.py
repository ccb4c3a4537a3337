"""The page's core in headless Chromium: the rounds of rounds.js in the offline page
opened from file://, through the page's own core.
    python3 chromium_speed.py PAGE_DIR cases.json"""
import json
import os
import shutil
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

page, cases_path = sys.argv[1:3]
with open(cases_path) as f:
    cases = json.load(f)
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "rounds.js")) as f:
    rounds = f.read()
profile = tempfile.mkdtemp(prefix="brixo95-bench-chromium-")
options = webdriver.ChromeOptions()
options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
for flag in ["--headless=new", "--disable-gpu", "--no-first-run", "--user-data-dir=" + profile]:
    options.add_argument(flag)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")
driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"), options=options)
try:
    driver.get("file://" + os.path.abspath(page) + "/index.html")
    WebDriverWait(driver, 30).until(lambda d: "AOK" in d.find_element(By.ID, "f-fund_choice").text)
    # The texts as calc reads them, as native gets them (the page itself reads German).
    print(" ".join(str(v) for v in driver.execute_script(
        rounds + "\ncore.german(false);\nreturn timedRounds(core, arguments[0], () => performance.now() * 1e6);", cases)))
finally:
    driver.quit()
    shutil.rmtree(profile, ignore_errors=True)
