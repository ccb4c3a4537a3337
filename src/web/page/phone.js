// On a phone the result sits below the form: a bar at the foot of the screen keeps the net
// wage and the payout in sight while the form is filled in, until the result itself is.
"use strict";

(() => {
  const bar = document.createElement("div");
  bar.id = "phone-bar";
  bar.className = "phone-bar";
  bar.setAttribute("aria-hidden", "true");  // the same figures as the result column
  bar.innerHTML = "<span>Netto <b id=\"bar-net\"></b></span> <span>Auszahlung <b id=\"bar-payout\"></b></span>";
  bar.hidden = true;  // until there are figures
  document.body.append(bar);
  document.addEventListener("brixo95:case", () => {
    $("bar-net").textContent = $("net_wage").textContent;
    $("bar-payout").textContent = $("payout").textContent;
    bar.hidden = $("net_wage").textContent === "";
  });
  // The field being typed into is never under the bar: it moves up above it.
  // (measured once the browser has brought it into view itself)
  document.addEventListener("focusin", (event) => requestAnimationFrame(() => {
    const top = bar.getBoundingClientRect().top;
    const bottom = event.target.getBoundingClientRect().bottom;
    if (getComputedStyle(bar).display !== "none" && bottom > top) window.scrollBy(0, bottom - top + 8);
  }));
  // Out of the way where the result column itself is in sight.
  new IntersectionObserver(([entry]) => bar.classList.toggle("away", entry.isIntersecting))
    .observe(document.querySelector(".result table"));
})();
