#!/usr/bin/env node
// Fetches a list of users and prints a short report.
'use strict';

const API = 'https://example.com/api/users';
const EMAIL = /^[\w.+-]+@[\w-]+\.[a-z]{2,}$/i;

/**
 * Groups users by the domain of their address.
 */
function byDomain(users) {
  const groups = new Map();
  for (const user of users) {
    if (!EMAIL.test(user.email)) continue;
    const domain = user.email.split('@')[1];
    groups.set(domain, (groups.get(domain) ?? 0) + 1);
  }
  return groups;
}

async function main() {
  const response = await fetch(API);
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  const users = await response.json();
  const ratio = users.length / 2;
  const report = `users: ${users.length}
domains: ${byDomain(users).size}`;
  console.log(report, ratio, null, undefined);
}

main().catch((err) => {
  console.error(err.message);
  process.exitCode = 1;
});
