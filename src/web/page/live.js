// The live results: asks the desk every second whether anything changed
// (a small answer) and, when it did, takes the whole results in one answer,
// so the page never shows a state half-way through a change. Every text is
// set with textContent, never as HTML.
'use strict';

(() => {
  const POLL_MS = 1000;
  const $ = (id) => document.getElementById(id);
  let shown = null; // the version on the page
  const openSheets = new Set(); // the pilots whose sheet is open

  function element(tag, text, className) {
    const node = document.createElement(tag);
    if (text !== undefined && text !== null) node.textContent = String(text);
    if (className) node.className = className;
    return node;
  }

  function mark(value) {
    return value === null ? '' : value;
  }

  function renderHeader(live) {
    const titles = (live.titles || []).filter((t) => t);
    $('live-title').textContent = titles[0] || 'Ergebnisse';
    $('live-subtitle').textContent = titles.slice(1).join(' – ');
    document.title = 'Ergebnisse – ' + (titles[0] || 'Wettbewerb');
    $('live-provisional').hidden = !live.provisional;
    $('live-time').textContent = live.changedAt ? 'Stand ' + live.changedAt : '';
  }

  function renderTable(live) {
    const body = $('live-table').tBodies[0];
    body.replaceChildren();
    let factored = false;
    for (const row of live.rows) {
      const tr = element('tr');
      const build = element('td', row.build, row.buildFactored ? 'factored' : '');
      if (row.buildFactored) {
        factored = true;
        build.title = 'Gesamtpunkte mit Bau × ' + live.buildFactor;
      }
      tr.append(element('td', row.place + '.'), element('td', row.name),
        element('td', row.total), build, element('td', row.flight),
        element('td', row.startNumber), element('td', row.club), element('td', row.model));
      tr.addEventListener('click', () => {
        openSheets.add(row.number);
        const sheet = document.querySelector('details[data-number="' + row.number + '"]');
        if (sheet) {
          sheet.open = true;
          sheet.scrollIntoView();
        }
      });
      body.append(tr);
    }
    const note = $('live-factor-note');
    note.hidden = !factored;
    note.textContent = factored
      ? '* Punktrichter 3 hat keine Baunoten gegeben: die Gesamtpunkte enthalten die Baupunkte × ' +
        live.buildFactor + ' (Faktor der Baubewertung); die Spalte Bau zeigt sie vor dem Faktor.'
      : '';
  }

  function sheetTable(headings, rows) {
    const table = element('table');
    const head = element('tr');
    for (const heading of headings) head.append(element('th', heading));
    table.append(element('thead'));
    table.tHead.append(head);
    const body = element('tbody');
    for (const cells of rows) {
      const tr = element('tr');
      for (const cell of cells) tr.append(cell);
      body.append(tr);
    }
    table.append(body);
    const scroll = element('div', null, 'scroll');
    scroll.append(table);
    return scroll;
  }

  // A pilot's score sheet as the printed one shows it: the header fields,
  // every build item with its coefficient, marks and points, every
  // manoeuvre with the marks of each round, and the scores.
  function sheet(live, row) {
    const details = element('details');
    details.dataset.number = row.number;
    details.open = openSheets.has(row.number);
    details.addEventListener('toggle', () => {
      if (details.open) openSheets.add(row.number);
      else openSheets.delete(row.number);
    });
    details.append(element('summary', row.place + '. ' + row.name));
    const head = element('table', null, 'sheet-head');
    for (const [label, value] of [['Verein', row.club], ['Start-Nr.', row.startNumber],
      ['Modell', row.model], ['Kanal', row.channel], ['Geräusch', row.noise]]) {
      const tr = element('tr');
      tr.append(element('td', label), element('td', value));
      head.append(tr);
    }
    details.append(head);
    details.append(element('h3', '1. Baubewertung'));
    details.append(sheetTable(['', 'Koeff.', 'PR 1', 'PR 2', 'PR 3', 'Pkte'],
      live.buildLabels.map((label, i) => [element('td', label),
        element('td', live.buildCoefficients[i], 'mark'),
        ...row.buildMarks[i].map((m) => element('td', mark(m), 'mark')),
        element('td', row.buildRows[i], 'points')])));
    details.append(element('p', 'Bau: ' + row.build + (row.buildFactored
      ? ' (in der Gesamtwertung × ' + live.buildFactor + ')' : '')));
    details.append(element('h3', '2. Flugbewertung'));
    const headings = ['', 'Koeff.'];
    for (let r = 1; r <= 3; r++) for (let j = 1; j <= 3; j++) headings.push(r + '.D PR ' + j);
    details.append(sheetTable(headings, live.flightLabels.map((label, i) => [
      element('td', label), element('td', live.flightCoefficients[i], 'mark'),
      ...row.flightMarks[i].flat().map((m) => element('td', mark(m), 'mark'))])));
    details.append(element('p', 'Durchgänge: ' + row.rounds.join(' / ') + '; Flug: ' + row.flight));
    details.append(element('p', 'Gesamtpunktzahl: ' + row.total));
    return details;
  }

  function render(live) {
    renderHeader(live);
    let message = '';
    if (!live.loaded) message = 'Die Dateien des Wettbewerbs werden gerade berichtigt.';
    else if (!live.evaluated) message = 'Noch keine Auswertung möglich.';
    else if (live.provisional) {
      message = 'Vorläufig: ' + (live.openMarks === 1 ? '1 Note ist'
        : live.openMarks + ' Noten sind') + ' noch offen.';
    }
    $('live-message').textContent = message;
    if (!live.loaded) {
      // No results of files that are being mended: none rather than old ones.
      renderTable({ rows: [] });
      $('live-sheets').replaceChildren();
      return;
    }
    renderTable(live);
    $('live-sheets').replaceChildren(...live.rows.map((row) => sheet(live, row)));
  }

  async function poll() {
    try {
      const answer = await fetch('/api/live/version', { cache: 'no-store' });
      const { version } = await answer.json();
      if (version !== shown) {
        const live = await (await fetch('/api/live', { cache: 'no-store' })).json();
        render(live);
        shown = live.version;
      }
    } catch (error) {
      $('live-time').textContent = 'keine Verbindung zur Auswertung';
      shown = null;
    }
    setTimeout(poll, POLL_MS);
  }

  poll();
})();
