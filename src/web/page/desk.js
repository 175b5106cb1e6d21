// The desk's page: shows what the server sends and sends each change as
// soon as a field is left. It computes nothing; every score it shows is the
// evaluation's. Every text reaches the page through textContent or value,
// never as markup.
'use strict';

(function () {
  const token = document.querySelector('meta[name="q7r-token"]').content;
  let state = null;
  let current = 0; // the pilot shown, counting from 1; 0 for none
  let shownPilot = -1; // the pilot whose grid is built
  let queue = Promise.resolve();
  let pending = 0; // changes sent and not yet answered
  // The versions of the last answer, also of one not shown: each change
  // names the version of what it changes, so that a change made meanwhile
  // in another window is never overwritten.
  let latest = null;

  const $ = (id) => document.getElementById(id);
  // The series' link, only when the desk was started with one.
  $('series-report').hidden = $('series-report').dataset.series !== 'ja';

  function element(tag, text, className) {
    const node = document.createElement(tag);
    if (text !== undefined && text !== null) node.textContent = String(text);
    if (className) node.className = className;
    return node;
  }

  function showStatus(text, error) {
    const status = $('status');
    status.textContent = text;
    status.className = error ? 'error' : '';
  }

  async function request(path, body) {
    const options = { method: body === undefined ? 'GET' : 'POST', headers: {} };
    if (body !== undefined) {
      options.headers['Content-Type'] = 'application/json';
      options.headers['X-Q7R-Token'] = token;
      options.body = JSON.stringify(body);
    }
    try {
      const response = await fetch(path, options);
      return await response.json();
    } catch (e) {
      return { ok: false, error: 'Die Eingabe antwortet nicht (ist q7r-web beendet?).' };
    }
  }

  // Changes go to the server one after the other, in the order typed.
  // While later changes are on their way, an answer is not shown: the last
  // answer holds them all, and an earlier one would put old values back into
  // fields already typed.
  // `of` names what the change touches: 'pilot' (body.pilot) or 'competition'.
  function send(path, body, input, of) {
    pending++;
    queue = queue.then(async () => {
      const seen = latest || state;
      if (seen && of === 'competition') body.version = seen.version;
      if (seen && of === 'pilot' && seen.pilots && seen.pilots[body.pilot - 1]) {
        body.version = seen.pilots[body.pilot - 1].version;
      }
      let answer = await request(path, body);
      if (answer.ok && 'previousCount' in answer) answer = await withMark(answer);
      pending--;
      if ('loaded' in answer) latest = answer;
      if (!answer.ok) {
        showStatus(answer.error || 'Nicht gespeichert.', true);
        if (input) input.classList.add('bad');
        // Refused as stale: the page shows what the other window saved.
        if (answer.stale && pending === 0) apply(answer);
        return answer;
      }
      if (input) input.classList.remove('bad');
      showStatus('Gespeichert.', false);
      if (pending === 0) apply(answer);
      return answer;
    });
    return queue;
  }

  // A saved mark is answered with what it changed: its pilot, the count of
  // open marks and the results. Taken into the last state when that state
  // is the one the mark was saved onto (no change from elsewhere came in
  // between); else the whole state is asked for.
  async function withMark(answer) {
    const base = latest || state;
    const index = answer.pilot.number - 1;
    if (base && base.loaded && base.changeCount === answer.previousCount && base.pilots[index]) {
      const pilots = base.pilots.slice();
      pilots[index] = answer.pilot;
      return Object.assign({}, base, {
        ok: true, stale: false, pilots: pilots, openMarks: answer.openMarks,
        results: answer.results, changeCount: answer.changeCount,
      });
    }
    const whole = await request('/api/competition');
    // The mark is saved either way; without an answer the page keeps what it shows.
    return whole.ok ? whole : { ok: true };
  }

  // ----- the marks grid, laid out like the judge's sheet -----

  function markInput(name, value) {
    const input = element('input');
    input.name = name;
    input.autocomplete = 'off';
    input.inputMode = 'decimal';
    input.maxLength = 4;
    input.dataset.saved = value === null ? '' : value;
    return input;
  }

  function buildGrids(pilot) {
    const build = $('build-grid');
    const flight = $('flight-grid');
    build.replaceChildren();
    flight.replaceChildren();
    const cells = [];

    let head = element('tr');
    head.append(element('th', 'Punktrichter'));
    for (let j = 1; j <= 3; j++) head.append(element('th', j));
    head.append(element('th', 'Punkte', 'points'));
    build.append(head);
    state.buildLabels.forEach((label, i) => {
      const row = element('tr');
      const name = element('td', label, 'label');
      name.dataset.label = 'b-' + i;
      row.append(name);
      for (let j = 0; j < 3; j++) {
        const input = markInput('b-' + (i + 1) + '-' + (j + 1), pilot.build[i][j]);
        input.dataset.grid = 'b';
        input.dataset.row = i;
        input.dataset.col = j;
        input.dataset.place = JSON.stringify({ table: 'build', item: i + 1, judge: j + 1 });
        const cell = element('td');
        cell.append(input);
        row.append(cell);
        cells.push(input);
      }
      const points = element('td', '', 'points');
      points.dataset.buildRow = i;
      row.append(points);
      build.append(row);
    });

    head = element('tr');
    head.append(element('th'));
    for (let r = 1; r <= 3; r++) {
      const th = element('th', r + '. Durchgang');
      th.colSpan = 3;
      head.append(th);
    }
    flight.append(head);
    head = element('tr');
    head.append(element('th', 'Punktrichter'));
    for (let r = 0; r < 3; r++) for (let j = 1; j <= 3; j++) head.append(element('th', j));
    flight.append(head);
    state.flightLabels.forEach((label, i) => {
      const row = element('tr');
      const name = element('td', label, 'label');
      name.dataset.label = 'f-' + i;
      row.append(name);
      for (let r = 0; r < 3; r++) {
        for (let j = 0; j < 3; j++) {
          const input = markInput('f-' + (i + 1) + '-' + (r + 1) + '-' + (j + 1),
            pilot.flight[i][r][j]);
          input.dataset.grid = 'f';
          input.dataset.row = i;
          input.dataset.col = r * 3 + j;
          input.dataset.place = JSON.stringify(
            { table: 'flight', item: i + 1, round: r + 1, judge: j + 1 });
          const cell = element('td', null, j === 0 ? 'round-start' : '');
          cell.append(input);
          row.append(cell);
          cells.push(input);
        }
      }
      flight.append(row);
    });
    const sums = element('tr');
    sums.append(element('td', 'Wertung je Durchgang', 'label'));
    for (let r = 0; r < 3; r++) {
      const cell = element('td', '', 'points');
      cell.colSpan = 3;
      cell.dataset.round = r;
      sums.append(cell);
    }
    flight.append(sums);

    cells.forEach((input, index) => {
      input.dataset.index = index;
      input.addEventListener('keydown', (event) => markKey(event, input, cells));
      input.addEventListener('change', () => saveMark(input));
    });
  }

  function saveMark(input) {
    const value = input.value.trim();
    if (value === input.dataset.saved) return;
    const body = Object.assign({ pilot: current, value: value }, JSON.parse(input.dataset.place));
    input.dataset.saved = value; // sent once, not again when the field is left
    send('/api/mark', body, input, 'pilot');
  }

  function cellAt(cells, grid, row, col) {
    return cells.find((c) => c.dataset.grid === grid && Number(c.dataset.row) === row &&
      Number(c.dataset.col) === col);
  }

  function moveTo(target) {
    if (!target) return;
    target.focus();
    target.select();
  }

  // Digits, "," and "." only; Enter and Tab follow the sheet, the arrows the grid.
  function markKey(event, input, cells) {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const index = Number(input.dataset.index);
    const grid = input.dataset.grid;
    const row = Number(input.dataset.row);
    const col = Number(input.dataset.col);
    let target = null;
    switch (event.key) {
      case 'Enter':
      case 'Tab':
        event.preventDefault();
        saveMark(input);
        if (event.shiftKey) {
          target = index > 0 ? cells[index - 1] : $('pilot-form').elements.remark;
        } else {
          target = index + 1 < cells.length ? cells[index + 1] : $('add-pilot');
        }
        if (target === $('add-pilot')) {
          target.focus();
          return;
        }
        break;
      case 'ArrowRight': target = cellAt(cells, grid, row, col + 1); break;
      case 'ArrowLeft': target = cellAt(cells, grid, row, col - 1); break;
      case 'ArrowDown':
        target = cellAt(cells, grid, row + 1, col) ||
          (grid === 'b' ? cellAt(cells, 'f', 0, Math.min(col, 8)) : null);
        break;
      case 'ArrowUp':
        target = cellAt(cells, grid, row - 1, col) ||
          (grid === 'f' ? cellAt(cells, 'b', state.buildLabels.length - 1, Math.min(col, 2)) : null);
        break;
      default:
        if (event.key.length === 1 && !/[0-9.,]/.test(event.key)) event.preventDefault();
        return;
    }
    if (target) {
      event.preventDefault();
      saveMark(input);
      moveTo(target);
    }
  }

  // ----- filling the page from the state -----

  function fillGrid(pilot) {
    let open = 0;
    document.querySelectorAll('.sheet input').forEach((input) => {
      const place = JSON.parse(input.dataset.place);
      const value = place.table === 'build' ? pilot.build[place.item - 1][place.judge - 1]
        : pilot.flight[place.item - 1][place.round - 1][place.judge - 1];
      const text = value === null ? '' : value;
      if (value === null) open++;
      input.dataset.saved = text;
      input.classList.toggle('open', value === null);
      input.title = value === null ? 'offen: noch keine Note' : '';
      if (input !== document.activeElement) input.value = text;
    });
    $('open-count').textContent = String(open);
    document.querySelectorAll('.sheet td[data-label]').forEach((cell) => {
      const [table, index] = cell.dataset.label.split('-');
      cell.textContent = (table === 'b' ? state.buildLabels : state.flightLabels)[Number(index)];
    });
    // The points of each build line and each round, as the evaluation gave them.
    const result = state.results.rows.find((row) => row.number === current);
    document.querySelectorAll('.sheet td.points').forEach((cell) => {
      let text = '';
      if (result && cell.dataset.buildRow !== undefined) {
        text = result.buildRows[Number(cell.dataset.buildRow)];
      } else if (result && cell.dataset.round !== undefined) {
        text = result.rounds[Number(cell.dataset.round)];
      }
      cell.textContent = text || '';
    });
  }

  function fillForm(form, values) {
    for (const [name, value] of Object.entries(values)) {
      const input = form.elements[name];
      if (!input) continue;
      input.dataset.saved = String(value);
      if (input !== document.activeElement || !input.classList.contains('bad')) {
        if (input !== document.activeElement) input.value = String(value);
      }
    }
  }

  function renderPilots() {
    const body = $('pilots').tBodies[0];
    body.replaceChildren();
    for (const pilot of state.pilots) {
      const row = element('tr');
      row.append(element('td', pilot.number), element('td', pilot.startNumber),
        element('td', pilot.name), element('td', pilot.openMarks || ''));
      if (pilot.number === current) row.className = 'selected';
      row.addEventListener('click', () => select(pilot.number));
      body.append(row);
    }
    const notes = $('notes');
    notes.replaceChildren();
    for (const note of state.notes) {
      notes.append(element('li', note.text, note.warning ? 'notes-warning' : 'notes-error'));
    }
  }

  function renderPilot() {
    const pilot = state.pilots[current - 1];
    $('pilot').hidden = !pilot;
    if (!pilot) {
      shownPilot = -1;
      return;
    }
    $('pilot-heading').textContent = 'Pilot ' + pilot.number + ' (TEILN_' +
      String(pilot.number).padStart(2, '0') + '.dat)';
    if (shownPilot !== current) {
      buildGrids(pilot);
      shownPilot = current;
      for (const input of $('pilot-form').elements) {
        input.value = '';
        input.classList.remove('bad');
      }
    }
    fillForm($('pilot-form'), {
      name: pilot.name, club: pilot.club, startNumber: pilot.startNumber, model: pilot.model,
      channel: pilot.channel, noise: pilot.noise, remark: pilot.remark,
    });
    fillGrid(pilot);
  }

  function renderResults() {
    const results = state.results;
    $('provisional').hidden = !results.provisional;
    let note = '';
    if (!results.evaluated) note = 'Noch keine Auswertung möglich.';
    else if (results.provisional) {
      note = 'Vorläufig: ' + state.openMarks + ' Noten sind noch offen und zählen bis dahin 0.';
    }
    if (results.stopFile) note += ' Die Auswertung endet bei ' + results.stopFile + '.';
    $('results-note').textContent = note;
    const body = $('results-table').tBodies[0];
    body.replaceChildren();
    let factored = false;
    for (const row of results.rows) {
      const pilot = state.pilots[row.number - 1];
      const tr = element('tr');
      // The list shows the build score before the missing-judge factor; the
      // total used it times the factor, which the mark and the note say.
      const build = element('td', row.build);
      if (row.buildFactored) {
        factored = true;
        build.className = 'factored';
        build.title = 'Gesamtpunkte mit Bau × ' + results.buildFactor;
      }
      tr.append(element('td', row.place + '.'), element('td', pilot ? pilot.startNumber : ''),
        element('td', row.name), build, element('td', row.flight),
        element('td', row.total), element('td', row.openMarks ? row.openMarks + ' offen' : ''));
      body.append(tr);
    }
    const factorNote = $('factor-note');
    factorNote.hidden = !factored;
    factorNote.textContent = factored
      ? '* Punktrichter 3 hat keine Baunoten gegeben: die Gesamtpunkte enthalten die Baupunkte × ' +
        results.buildFactor + ' (Faktor der Baubewertung); die Spalte Bau zeigt sie vor dem Faktor.'
      : '';
  }

  // The address other devices type, with its QR code, when the desk is
  // open to the local network (q7r-web --lan).
  async function showLan() {
    const answer = await request('/api/lan');
    if (!answer.lan) return;
    $('lan').hidden = false;
    const list = $('lan-addresses');
    list.replaceChildren(...answer.addresses.map((address) => element('li', address)));
    if (answer.addresses.length === 0) {
      list.append(element('li', 'noch keine – dieser Rechner ist mit keinem Netz verbunden'));
      return;
    }
    Q7rQr.draw($('lan-qr'), answer.addresses[0], 6);
  }

  function renderCompetition() {
    const titles = state.titles.filter((t) => t).join(' – ');
    $('title').textContent = titles || 'Wettbewerb';
    document.title = 'q7r-web – ' + (titles || 'Wettbewerb');
    fillForm($('competition-form'), {
      title1: state.titles[0], title2: state.titles[1], dateLabel: state.dateLabel,
    });
    const weights = $('weights');
    if (weights.rows.length === 0) buildWeights(weights);
    const values = { buildFactor: state.buildFactor, flightFactor: state.flightFactor };
    state.buildCoefficients.forEach((v, i) => { values['coef-b-' + (i + 1)] = v; });
    state.flightCoefficients.forEach((v, i) => { values['coef-f-' + (i + 1)] = v; });
    state.buildLabels.forEach((v, i) => { values['label-b-' + (i + 1)] = v; });
    state.flightLabels.forEach((v, i) => { values['label-f-' + (i + 1)] = v; });
    for (const [name, value] of Object.entries(values)) {
      const input = weights.querySelector('input[name="' + name + '"]');
      input.dataset.saved = value;
      if (input !== document.activeElement) input.value = value;
    }
  }

  // One row per build item and manoeuvre: its label (the same in every
  // pilot file) and its coefficient; then the two factors.
  function buildWeights(table) {
    const field = (name, maxLength, onChange) => {
      const input = element('input');
      input.name = name;
      input.autocomplete = 'off';
      if (maxLength) input.maxLength = maxLength;
      input.addEventListener('change', () => {
        if (input.value.trim() === input.dataset.saved) return;
        onChange(input);
      });
      const cell = element('td');
      cell.append(input);
      return cell;
    };
    const add = (heading, label, name, which, item) => {
      const row = element('tr');
      row.append(element('td', heading));
      if (label) {
        row.append(field(label.name, 16, (input) => send('/api/label',
          { table: label.table, item: item, value: input.value }, input, 'competition')));
      } else {
        row.append(element('td'));
      }
      row.append(field(name, 0, (input) => send('/api/weight',
        { which: which, item: item, value: input.value }, input, 'competition')));
      table.append(row);
    };
    const head = element('tr');
    head.append(element('th'), element('th', 'Bezeichnung'), element('th', 'Koeffizient'));
    table.append(head);
    state.buildLabels.forEach((l, i) => add('Bau ' + (i + 1),
      { name: 'label-b-' + (i + 1), table: 'build' }, 'coef-b-' + (i + 1), 'build', i + 1));
    state.flightLabels.forEach((l, i) => add('Flug ' + (i + 1),
      { name: 'label-f-' + (i + 1), table: 'flight' }, 'coef-f-' + (i + 1), 'flight', i + 1));
    add('Faktor Bau (zwei Punktrichter)', null, 'buildFactor', 'buildFactor', 0);
    add('Faktor Flug', null, 'flightFactor', 'flightFactor', 0);
  }

  function apply(next) {
    if (!('loaded' in next)) return;
    state = next;
    latest = next;
    $('faulty').hidden = state.loaded;
    $('desk').hidden = !state.loaded;
    if (!state.loaded) {
      const list = $('findings');
      list.replaceChildren();
      for (const finding of state.findings) list.append(element('li', finding));
      return;
    }
    if (current > state.pilots.length) current = state.pilots.length;
    renderCompetition();
    renderPilots();
    renderPilot();
    renderResults();
  }

  function select(number) {
    current = number;
    renderPilots();
    renderPilot();
  }

  // ----- the fields and buttons -----

  function wireForm(form, path, bodyOf, of) {
    for (const input of form.elements) {
      input.addEventListener('change', () => {
        if (input.value === input.dataset.saved) return;
        input.dataset.saved = input.value;
        send(path, bodyOf(input), input, of);
      });
      input.addEventListener('keydown', (event) => {
        if (event.key !== 'Enter') return;
        event.preventDefault();
        const fields = Array.from(form.elements);
        const next = fields[fields.indexOf(input) + 1];
        if (next) next.focus();
        else if (form.id === 'pilot-form') moveTo(document.querySelector('.sheet input'));
        else input.blur();
      });
    }
    form.addEventListener('submit', (event) => event.preventDefault());
  }

  wireForm($('pilot-form'), '/api/pilot',
    (input) => ({ pilot: current, field: input.name, value: input.value }), 'pilot');
  wireForm($('competition-form'), '/api/title',
    (input) => ({ field: input.name, value: input.value }), 'competition');

  $('add-pilot').addEventListener('click', async () => {
    const answer = await send('/api/pilots/add', {});
    if (answer.ok) {
      apply(answer);
      select(answer.pilots.length);
      $('pilot-form').elements.name.focus();
    }
  });
  $('remove-pilot').addEventListener('click', () => {
    const pilot = state.pilots[current - 1];
    if (!pilot) return;
    if (!window.confirm('Pilot ' + pilot.number + ' (' + pilot.name + ') entfernen? ' +
      'Die späteren Dateien rücken um eine Nummer nach vorn.')) return;
    shownPilot = -1;
    send('/api/pilots/remove', { pilot: pilot.number }, null, 'pilot');
  });
  const reload = async () => {
    shownPilot = -1;
    const answer = await send('/api/reload', {});
    if (answer.ok) {
      showStatus('Neu geladen.', false);
      showChanged([]);
    }
  };
  $('reload').addEventListener('click', reload);
  $('reload-all').addEventListener('click', reload);
  $('reload-changed').addEventListener('click', reload);

  // ----- files changed by hand -----

  // Which files were changed outside the desk: the page asks every two
  // seconds, and the desk writes none of them until the folder is read anew.
  function showChanged(files) {
    $('changed').hidden = files.length === 0;
    $('changed-files').textContent = files.join(', ');
  }
  async function watch() {
    if (state && state.loaded) {
      const answer = await request('/api/changes');
      if (answer.ok) showChanged(answer.changed);
    }
    window.setTimeout(watch, 2000);
  }

  // ----- earlier versions -----

  function renderHistory(answer) {
    const body = $('history-table').tBodies[0];
    body.replaceChildren();
    $('history-note').textContent = answer.ok ? (answer.versions.length === 0
      ? 'Noch keine früheren Fassungen.' : '') : answer.error;
    // One row per change, the latest first.
    const changes = [];
    for (const version of answer.versions) {
      let change = changes.find((c) => c.change === version.change);
      if (!change) {
        change = { change: version.change, time: version.time, versions: [] };
        changes.push(change);
      }
      change.versions.push(version);
    }
    changes.reverse();
    for (const change of changes) {
      const row = element('tr');
      row.append(element('td', change.time),
        element('td', change.versions.map((v) => v.file).join(', ')));
      const actions = element('td');
      const all = element('button', 'Ganzen Stand davor wiederherstellen');
      all.type = 'button';
      all.className = 'restore-all';
      all.dataset.change = change.change;
      all.addEventListener('click', () => restore({ change: change.change },
        'Den ganzen Wettbewerb so wiederherstellen, wie er vor dem ' + change.time + ' war?'));
      actions.append(all);
      for (const version of change.versions) {
        const match = /^TEILN_(\d\d)\.dat$/.exec(version.file);
        if (!match) continue;
        const one = element('button', 'nur ' + version.file);
        one.type = 'button';
        one.className = 'restore-pilot';
        one.dataset.version = version.name;
        const pilot = Number(match[1]);
        one.addEventListener('click', () => restore({ pilot: pilot, version: version.name },
          version.file + ' so wiederherstellen, wie die Datei vor dem ' + change.time + ' war?'));
        actions.append(one);
      }
      row.append(actions);
      body.append(row);
    }
  }
  async function showHistory() {
    renderHistory(await request('/api/history'));
    $('history-table').hidden = false;
  }
  async function restore(body, question) {
    if (!window.confirm(question + ' Der jetzige Stand bleibt als Fassung erhalten.')) return;
    shownPilot = -1;
    const answer = await send('/api/restore', body);
    if (answer.ok) {
      apply(answer);
      showStatus('Wiederhergestellt.', false);
      showHistory();
    }
  }
  $('show-history').addEventListener('click', showHistory);
  $('run-form').addEventListener('submit', async (event) => {
    event.preventDefault();
    const form = $('run-form');
    showStatus('Auswertung läuft …', false);
    const answer = await send('/api/run',
      { mode: form.elements.mode.value, rounds: form.elements.rounds.value });
    if (answer.ok && answer.run) {
      const output = $('run-output');
      output.hidden = false;
      output.textContent = answer.run.console + answer.run.errors;
      let text = answer.run.exitStatus === 0 ? 'Ausgewertet: alle Listen sind geschrieben.'
        : 'Die Auswertung ist unvollständig; siehe Ausgabe.';
      if (answer.results.provisional) {
        text += ' Vorläufig: ' + answer.openMarks + ' Noten sind noch offen und zählen 0.';
      }
      showStatus(text, answer.run.exitStatus !== 0);
    }
  });

  request('/api/competition').then((answer) => {
    if (!answer.ok) {
      showStatus(answer.error || 'Die Eingabe antwortet nicht.', true);
      return;
    }
    apply(answer);
    if (state.loaded && state.pilots.length > 0) select(1);
    watch();
  });
  showLan();
})();
