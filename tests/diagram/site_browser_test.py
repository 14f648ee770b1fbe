#!/usr/bin/env python3
"""Drives headless Chromium over the HTML site of each model given: every page loads with no
console error, every link (of the pages and of the diagrams) leads to a file and, with a #part,
to an element of it, the filter narrows the index, and each use case's page shows its diagram.
Screenshots of a few pages are saved. Exits 77 (skipped) where Chromium or Selenium is missing.

site_browser_test.py --cli CLI --work DIR MODEL... [--models-dir DIR] [--generator GENERATOR]
  (with GENERATOR, also a generated model of 2,000 use cases, whose index comes in pieces)
site_browser_test.py --measure SITE_DIR   (figures of a site's index: load and filter times)
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import urllib.parse

SKIP = 77


def skip(reason):
    print("skipped: " + reason)
    sys.exit(SKIP)


def start_browser():
    chromium = shutil.which("chromium")
    driver_path = shutil.which("chromedriver")
    if not chromium or not driver_path:
        skip("chromium and chromium-driver are not installed (scripts/setup.sh installs them)")
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        skip("python3-selenium is not installed (scripts/setup.sh installs it)")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                     "--disable-dev-shm-usage", "--window-size=1280,900"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    try:
        return webdriver.Chrome(service=Service(driver_path), options=options)
    except Exception as error:  # a browser that cannot start here is no fault of the site
        skip("headless Chromium did not start: " + str(error).splitlines()[0])


LINKS_SCRIPT = """
return Array.from(document.querySelectorAll('a')).map(function (a) {
  var href = a.getAttribute('href') || a.getAttribute('xlink:href') || '';
  return href ? new URL(href, document.baseURI).href : '';
});
"""

VISIBLE_SCRIPT = """
return Array.from(document.querySelectorAll('.package li'))
  .filter(function (li) { return li.offsetParent !== null; })
  .map(function (li) { return li.firstChild.textContent; });
"""

TYPE_SCRIPT = """
var box = document.getElementById('filter');
box.value = arguments[0];
var start = performance.now();
box.dispatchEvent(new Event('input'));
return performance.now() - start;
"""


class Failures:
    def __init__(self):
        self.items = []
        self.checks = 0

    def check(self, ok, what):
        self.checks += 1
        if not ok:
            self.items.append(what)
            print("FAILED: " + what)


def ids_of(path, cache):
    if path not in cache:
        with open(path, encoding="utf-8", errors="replace") as page:
            cache[path] = set(re.findall(r'\bid="([^"]*)"', page.read()))
    return cache[path]


def console_errors(driver):
    return [entry["message"] for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]


def check_site(driver, site, name, shots, failures):
    pages = sorted(glob.glob(os.path.join(site, "**", "*.html"), recursive=True))
    ids = {}
    driver.get_log("browser")
    for page in pages:
        relative = os.path.relpath(page, site)
        driver.get("file://" + page)
        errors = console_errors(driver)
        failures.check(not errors, "%s %s: console errors %s" % (name, relative, errors))
        for link in driver.execute_script(LINKS_SCRIPT):
            parts = urllib.parse.urlsplit(link)
            target = urllib.parse.unquote(parts.path)
            ok = parts.scheme == "file" and os.path.isfile(target)
            if ok and parts.fragment:
                ok = urllib.parse.unquote(parts.fragment) in ids_of(target, ids)
            failures.check(ok, "%s %s: the link %s leads nowhere" % (name, relative, link))
        if relative.startswith("uc" + os.sep):
            size = driver.execute_script(
                "var svg = document.querySelector('figure.diagram svg');"
                "if (!svg) return null; var box = svg.getBoundingClientRect();"
                "return [box.width, box.height, svg.querySelectorAll('g.node').length];")
            failures.check(size is not None and size[0] > 50 and size[1] > 20 and size[2] >= 1,
                           "%s %s: no diagram shown (%s)" % (name, relative, size))
    index = os.path.join(site, "index.html")
    driver.get("file://" + index)
    labels = driver.execute_script(VISIBLE_SCRIPT)
    driver.save_screenshot(os.path.join(shots, name + "-index.png"))
    driver.execute_script(TYPE_SCRIPT, "zq#no such use case#qz")
    failures.check(driver.execute_script(VISIBLE_SCRIPT) == [],
                   name + ": a filter no label holds still shows use cases")
    driver.execute_script(TYPE_SCRIPT, "")
    failures.check(driver.execute_script(VISIBLE_SCRIPT) == labels,
                   name + ": an empty filter does not show every use case again")
    # A word of one label that another lacks narrows the list to the labels that hold it.
    words = [w for label in labels for w in label.lower().split()
             if any(w not in other.lower() for other in labels)]
    if words:
        from selenium.webdriver.common.by import By
        box = driver.find_element(By.ID, "filter")
        box.send_keys(words[0])
        shown = driver.execute_script(VISIBLE_SCRIPT)
        failures.check(0 < len(shown) < len(labels) and
                       all(words[0] in label.lower() for label in shown),
                       "%s: typing %r shows %d of %d use cases" %
                       (name, words[0], len(shown), len(labels)))
        driver.save_screenshot(os.path.join(shots, name + "-filtered.png"))
    use_cases = sorted(glob.glob(os.path.join(site, "uc", "*.html")),
                       key=lambda p: int(os.path.basename(p)[:-5]))
    if use_cases:
        driver.get("file://" + use_cases[0])
        driver.save_screenshot(os.path.join(shots, name + "-use-case-1.png"))
    driver.get("file://" + os.path.join(site, "matrix.html"))
    driver.save_screenshot(os.path.join(shots, name + "-matrix.png"))
    print("%s: %d pages, %d use cases" % (name, len(pages), len(labels)))


LONG_INDEX_SCRIPT = """
return [Array.from(document.querySelectorAll('.package li a')).map(function (a) {
  return new URL(a.getAttribute('href'), document.baseURI).href; }),
  document.getElementById('pending') === null,
  performance.timing.domContentLoadedEventEnd - performance.timing.navigationStart];
"""


def check_long_index(driver, site, name, failures):
    """The index of many use cases: once its pieces are in, it lists every use case's page once,
    with no console error, and the filter reaches the use cases of the last piece."""
    pieces = glob.glob(os.path.join(site, "index", "*.js"))
    failures.check(len(pieces) > 0, name + ": a long index is not written in pieces")
    driver.get_log("browser")
    driver.get("file://" + os.path.join(site, "index.html"))
    errors = console_errors(driver)
    failures.check(not errors, "%s index.html: console errors %s" % (name, errors))
    links, done, ready = driver.execute_script(LONG_INDEX_SCRIPT)
    pages = sorted("file://" + page for page in glob.glob(os.path.join(site, "uc", "*.html")))
    failures.check(done, name + ": the index still says use cases are on their way")
    failures.check(sorted(links) == pages,
                   "%s: the index lists %d links, %d distinct, for %d use cases" %
                   (name, len(links), len(set(links)), len(pages)))
    labels = driver.execute_script(VISIBLE_SCRIPT)
    last = labels[-1] if labels else ""
    from selenium.webdriver.common.by import By
    driver.find_element(By.ID, "filter").send_keys(last)
    shown = driver.execute_script(VISIBLE_SCRIPT)
    failures.check(last in shown and len(shown) < len(labels) and
                   all(last.lower() in label.lower() for label in shown),
                   "%s: typing the last use case's label %r shows %d of %d" %
                   (name, last, len(shown), len(labels)))
    print("%s: %d use cases in %d pieces, DOM ready %d ms" % (name, len(links), len(pieces), ready))


def measure(site, loads=3):
    """Prints how fast the index opens (the lowest of several loads) and how fast the filter
    answers, in the script and to the next frame."""
    driver = start_browser()
    try:
        driver.set_page_load_timeout(600)
        index = "file://" + os.path.abspath(os.path.join(site, "index.html"))
        timings = []
        for _ in range(loads):
            driver.get(index)
            timings.append(driver.execute_script(
                "var t = performance.timing; return [t.domContentLoadedEventEnd - t.navigationStart,"
                " t.loadEventEnd - t.navigationStart, document.querySelectorAll('.package li').length];"))
        print("index: %d use cases, DOM ready %d ms, loaded %d ms (the lowest of %d loads: %s)" % (
            timings[0][2], min(t[0] for t in timings), min(t[1] for t in timings), loads,
            ", ".join("%d" % t[0] for t in timings)))
        for text in ("u", "us", "use case 1", "zz", ""):
            times = [driver.execute_script(TYPE_SCRIPT, text) for _ in range(3)]
            shown = len(driver.execute_script(VISIBLE_SCRIPT)) if len(text) > 1 else -1
            print("filter %-12r: %s ms per keystroke%s" % (
                text, ", ".join("%.1f" % t for t in times),
                "" if shown < 0 else ", %d shown" % shown))
        # The time the page takes to show the change, layout and paint included.
        for text in ("e", "basket", "basket 1", "zz", "") * 3:
            frame = driver.execute_async_script(
                "var done = arguments[1]; var box = document.getElementById('filter');"
                "box.value = arguments[0]; var start = performance.now();"
                "box.dispatchEvent(new Event('input'));"
                "requestAnimationFrame(function () { setTimeout(function () {"
                " done(performance.now() - start); }, 0); });", text)
            print("filter %-12r to the next frame: %.1f ms, %s" % (
                text, frame, driver.find_element("id", "shown").text))
    finally:
        driver.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli")
    parser.add_argument("--work")
    parser.add_argument("--models-dir", default="")
    parser.add_argument("--measure")
    parser.add_argument("--generator")
    parser.add_argument("models", nargs="*")
    args = parser.parse_args()
    if args.measure:
        measure(args.measure)
        return 0
    models = list(args.models)
    if args.models_dir and os.path.isdir(args.models_dir):
        models += sorted(glob.glob(os.path.join(args.models_dir, "*.zargo")) +
                         glob.glob(os.path.join(args.models_dir, "*.uml")) +
                         glob.glob(os.path.join(args.models_dir, "*.xmi")))
    else:
        print("note: no real models at %r, so only the examples' sites are checked (set "
              "UCP_MODELS_DIR to their folder)" % args.models_dir)
    driver = start_browser()
    failures = Failures()
    shots = os.path.join(args.work, "screenshots")
    os.makedirs(shots, exist_ok=True)
    os.makedirs(os.path.join(args.work, "sites"), exist_ok=True)
    try:
        for model in models:
            name = os.path.splitext(os.path.basename(model))[0]
            site = os.path.join(args.work, "sites", name)
            run = subprocess.run([args.cli, "html", model, "--output", site, "--replace"],
                                 capture_output=True, text=True)
            failures.check(run.returncode == 0, "%s: html failed: %s" % (name, run.stderr))
            if run.returncode == 0:
                check_site(driver, os.path.abspath(site), name, shots, failures)
        if args.generator:
            name = "generated-2000"
            model = os.path.join(args.work, name + ".cvm")
            site = os.path.join(args.work, "sites", name)
            made = subprocess.run([args.generator, "100000", model], capture_output=True, text=True)
            failures.check(made.returncode == 0, "the generator failed: " + made.stderr)
            run = subprocess.run([args.cli, "html", model, "--output", site, "--replace"],
                                 capture_output=True, text=True)
            failures.check(run.returncode == 0, "%s: html failed: %s" % (name, run.stderr))
            if made.returncode == 0 and run.returncode == 0:
                check_long_index(driver, os.path.abspath(site), name, failures)
    finally:
        driver.quit()
    print("screenshots in " + shots)
    print("%d passed, %d failed" % (failures.checks - len(failures.items), len(failures.items)))
    return 1 if failures.items else 0


if __name__ == "__main__":
    sys.exit(main())
