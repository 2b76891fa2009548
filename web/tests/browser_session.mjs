// The page served and a headless Chromium to load it, for the browser
// tests and the benchmark.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import puppeteer from 'puppeteer-core';

import { root, wasmBuild } from './fixtures.mjs';

// The page as the WebAssembly build makes it.
export const siteFolder = join(wasmBuild, 'web/site');

// WSJ_CHROMIUM, else the first Chromium on PATH.
export function findChromium() {
  if (process.env.WSJ_CHROMIUM) return process.env.WSJ_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no Chromium found: install Debian\'s chromium or set WSJ_CHROMIUM');
}

// The page's server (web/serve.py) on a free port: { server, address,
// served }, served listing the paths requested so far (from its log).
// isolated: with the cross-origin isolation headers (the default), which
// give the page SharedArrayBuffer and so threads; folder: the site served
// (default: the WebAssembly build's).
export function startServer({ isolated = true, folder = siteFolder } = {}) {
  const server = spawn('python3', [join(root, 'web/serve.py'), '--port', '0', isolated ? '--isolated' : '--no-isolated',
    folder], { stdio: ['ignore', 'pipe', 'pipe'] });
  const served = [];
  server.stderr.setEncoding('utf8');
  server.stderr.on('data', (text) => {
    for (const line of text.split('\n')) {
      const request = line.match(/"(GET|POST|HEAD|PUT) ([^ ]+)/);
      if (request) served.push(request[2]);
    }
  });
  return new Promise((resolve, reject) => {
    server.stdout.setEncoding('utf8');
    server.stdout.on('data', (text) => {
      const address = text.match(/at (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (address) resolve({ server, address: address[1], served });
    });
    server.on('exit', (code) => reject(new Error(`the server stopped (${code})`)));
  });
}

// Headless Chromium with a fresh profile, no background traffic (this
// machine's network is closed), and no sandbox only when run as root.
export function launchBrowser() {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${mkdtempSync(join(tmpdir(), 'wsj-chromium-'))}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: findChromium(), headless: true, args });
}
