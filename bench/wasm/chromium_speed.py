"""The page's core in headless Chromium: nanoseconds per case through the page's own
wrapper (the offline page opened from file://), the best of a few rounds over the cases.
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
    print("%.1f" % driver.execute_script("""
        const cases = arguments[0];
        let best = Infinity;
        for (let round = 0; round < 7; ++round) {
          const start = performance.now();
          for (const pairs of cases) core.calc(pairs);
          best = Math.min(best, (performance.now() - start) * 1e6 / cases.length);
        }
        return best;""", cases))
finally:
    driver.quit()
    shutil.rmtree(profile, ignore_errors=True)
